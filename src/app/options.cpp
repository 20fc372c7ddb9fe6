/*
 * Turns the command line into one AppOptions, or into an error text for main to print. A single
 * pass over the arguments checks each value alone and stops at the first bad one. Rules that join
 * several options come after the pass, so the order in which options are typed does not matter to
 * them. The default frame count and the backend address check also wait until then, because both
 * depend on other options. A windowed or autoplay run without --frames leaves with frames still at
 * -1.
 */
#include "app/options.h"

#include <charconv>

#include "platform/clock.h"
#include "platform/remote_http.h"

namespace ink {

// main prints this to stdout for --help and to stderr after a bad argument. Nothing ties the text
// to the parser, so a new option or a changed default has to be edited in both.
const char* AppUsage() {
  return "usage: inkvale [options]\n"
         "  --headless               run without a window, on a virtual clock\n"
         "  --frames N               stop after N frames (headless default 600)\n"
         "  --screenshot FILE        write the last frame as PNG\n"
         "  --device phone|tablet|desktop\n"
         "                           emulate an Android phone or tablet layout\n"
         "  --data-dir DIR           keep settings and saves in DIR\n"
         "                           (default $XDG_DATA_HOME/inkvale)\n"
         "  --content-dir DIR        read content bundles from DIR (default: the content\n"
         "                           folder the build packs next to the program)\n"
         "  --storage-url URL        download content bundles from a static HTTP(S) host\n"
         "                           that serves the storage layout\n"
         "  --backend URL            use the game server at URL for player records,\n"
         "                           sign-in and content (https://, or http:// to this\n"
         "                           machine)\n"
         "  --allow-insecure-backend allow plain http:// to another machine\n"
         "  --dev-identity NAME      Google and Facebook sign-ins complete as the local\n"
         "                           identity NAME (development; letters, digits, . _ -)\n"
         "  --log-level log|warning|error|none\n"
         "                           what goes to stderr (default log)\n"
         "  --bundle EPISODE.zip     play a packed episode bundle\n"
         "  --episode E.json --characters C.json\n"
         "                           play an episode file with its character file\n"
         "  --constants K.json       book constants for --episode (default: none)\n"
         "  --images DIR             the episode's images, <id>.png (default: none)\n"
         "  --chapter N              play it as episode N (default 1)\n"
         "  --node ID                start at the element with this node id\n"
         "  --autoplay               a bot plays: one line per element on stdout\n"
         "  --book Velmora|Zenquil   with --autoplay --headless: the bot plays the whole\n"
         "                           book from a clean data folder through the home screen,\n"
         "                           paying tickets and coming back the next day for more\n"
         "  --seed N                 the bot's seed (default 1)\n"
         "  --diamonds N             diamonds granted for this run (the bot's premium policy)\n"
         "  --next-episode           the bot ends the episode as a player would: the stored\n"
         "                           state starts the next episode\n"
         "  --debug                  debug controls on the in-game console (episode skips, "
         "grants)\n"
         "  --now 2027-03-06T10:00   start the game clock at this time (UTC unless a zone\n"
         "                           such as +02:00 follows) to try the daily rewards;\n"
         "                           also INKVALE_NOW\n"
         "  --help                   this text\n";
}

// Names must match exactly, with the value as a separate argument: "--frames=10" is an unknown
// option. When an option is repeated the last value wins, so "--frames 10 --frames 20" gives 20.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args,
                                          std::string& error) {
  AppOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i past it, so the loop does not read it as an
    // option. It is taken whatever it looks like: "--screenshot --headless" names a file
    // "--headless" and leaves headless off. With no argument left it sets error itself, and
    // callers just return nullopt.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      int n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // from_chars stops at the first character that does not fit, so the end pointer must be
      // checked too: "12x" reads as 12 with p on the x, and is refused. Empty text and numbers too
      // big for int come back as an error code.
      if (ec != std::errc() || p != v.data() + v.size() || n < 1) {
        error = "--frames needs a positive whole number, not '" + v + "'";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (a == "--device") {
      if (!value(v)) return std::nullopt;
      auto kind = ParseDeviceKind(v);
      if (!kind) {
        error = "--device must be phone, tablet or desktop, not '" + v + "'";
        return std::nullopt;
      }
      o.device = *kind;
      // Tells an explicit "--device desktop" from the default, which has the same kind. Without
      // this flag main could not know when to choose the device itself.
      o.deviceGiven = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (a == "--content-dir") {
      if (!value(o.contentDir)) return std::nullopt;
    } else if (a == "--storage-url") {
      if (!value(o.storageUrl)) return std::nullopt;
      // rfind with position 0 can match only at the start, which makes this a prefix test. It is
      // case-sensitive.
      if (o.storageUrl.rfind("http://", 0) != 0 && o.storageUrl.rfind("https://", 0) != 0) {
        error = "--storage-url must be an http:// or https:// address, not '" + o.storageUrl + "'";
        return std::nullopt;
      }
    } else if (a == "--backend") {
      // All trailing slashes go, not just one. The address itself is checked after the loop.
      if (!value(o.backendUrl)) return std::nullopt;
      while (!o.backendUrl.empty() && o.backendUrl.back() == '/') o.backendUrl.pop_back();
    } else if (a == "--allow-insecure-backend") {
      o.allowInsecureBackend = true;
    } else if (a == "--dev-identity") {
      if (!value(o.devIdentity)) return std::nullopt;
    } else if (a == "--log-level") {
      if (!value(v)) return std::nullopt;
      if (v == "log")
        o.logLevel = 0;
      else if (v == "warning")
        o.logLevel = 1;
      else if (v == "error")
        o.logLevel = 2;
      else if (v == "none")
        o.logLevel = 3;
      else {
        error = "--log-level must be log, warning, error or none, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--bundle") {
      if (!value(o.bundle)) return std::nullopt;
    } else if (a == "--episode") {
      if (!value(o.episode)) return std::nullopt;
    } else if (a == "--characters") {
      if (!value(o.characters)) return std::nullopt;
    } else if (a == "--constants") {
      if (!value(o.constants)) return std::nullopt;
    } else if (a == "--images") {
      if (!value(o.images)) return std::nullopt;
    } else if (a == "--chapter" || a == "--node" || a == "--seed" || a == "--diamonds") {
      if (!value(v)) return std::nullopt;
      // The four options share one parse into a wider type, so each range check below runs before
      // its value is narrowed. For example 3000000000 parses here and is then refused by --node
      // instead of wrapping in the cast.
      long long n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      const bool okNumber = ec == std::errc() && p == v.data() + v.size();
      if (a == "--chapter") {
        // 0 is refused because a chapter of 0 in the options means "as stored".
        if (!okNumber || n < 1 || n > 1000000) {
          error = "--chapter needs a positive whole number, not '" + v + "'";
          return std::nullopt;
        }
        o.chapter = static_cast<int>(n);
      } else if (a == "--node") {
        // Zero and negative ids are accepted: node is an optional, so no number has to stand for
        // "not given".
        if (!okNumber || n < INT32_MIN || n > INT32_MAX) {
          error = "--node needs a whole number, not '" + v + "'";
          return std::nullopt;
        }
        o.node = static_cast<int>(n);
      } else if (a == "--diamonds") {
        if (!okNumber || n < 0 || n > 1000000) {
          error = "--diamonds needs a whole number from 0 to 1000000, not '" + v + "'";
          return std::nullopt;
        }
        o.diamonds = static_cast<int>(n);
      } else {
        // Parsed as signed, so the largest seed is 9223372036854775807. Anything above overflows
        // the parse and is refused.
        if (!okNumber || n < 0) {
          error = "--seed needs a whole number 0 or more, not '" + v + "'";
          return std::nullopt;
        }
        o.seed = static_cast<uint64_t>(n);
      }
    } else if (a == "--book") {
      if (!value(o.book)) return std::nullopt;
      if (o.book != "Velmora" && o.book != "Zenquil") {
        error = "--book must be Velmora or Zenquil, not '" + o.book + "'";
        return std::nullopt;
      }
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--next-episode") {
      o.nextEpisode = true;
    } else if (a == "--debug") {
      o.debug = true;
    } else if (a == "--now") {
      if (!value(v)) return std::nullopt;
      // The same parser reads the environment variable in main, so both accept the same forms. A
      // bad --now ends the parse here and never falls back to the variable.
      o.now = ParseInstant(v);
      if (!o.now) {
        error = "--now needs a date and time such as 2027-03-06T10:00, not '" + v + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  if (!o.bundle.empty() && !o.episode.empty()) {
    error = "--bundle and --episode cannot be used together";
    return std::nullopt;
  }
  if (!o.episode.empty() && o.characters.empty()) {
    error = "--episode needs --characters";
    return std::nullopt;
  }
  // Also refuses these options next to --bundle, since episode is empty then; a bundle brings its
  // own images and book constants.
  if (o.episode.empty() && (!o.characters.empty() || !o.constants.empty() || !o.images.empty())) {
    error = "--characters, --constants and --images go with --episode";
    return std::nullopt;
  }
  if (o.PlaysBook()) {
    // node is tested for being present, not for its value, so "--node 0" is refused here as well.
    // chapter is a plain int, and its 0 means not given.
    if (o.PlaysEpisode() || o.chapter || o.node || o.nextEpisode) {
      error =
          "--book plays a whole book: not with --bundle, --episode, --chapter, --node or "
          "--next-episode";
      return std::nullopt;
    }
    if (!o.autoplay || !o.headless) {
      error = "--book needs --autoplay and --headless";
      return std::nullopt;
    }
    // "--diamonds 0" passes, being the same as leaving the option out.
    if (o.diamonds > 0) {
      error = "--book plays with what the game pays: not with --diamonds";
      return std::nullopt;
    }
  } else if (!o.PlaysEpisode() && (o.autoplay || o.nextEpisode || o.chapter || o.node)) {
    error = "--autoplay, --chapter and --node need --bundle, --episode or --book";
    return std::nullopt;
  }
  // An autoplay run ends with its episode, not after a fixed number of frames.
  if (o.headless && o.frames < 0 && !o.autoplay) o.frames = 600;
  // Runs last so that --allow-insecure-backend counts even when it is typed after --backend.
  // CheckBackendUrl gets error to fill in, and an empty address, meaning the embedded services, is
  // not checked.
  if (!o.backendUrl.empty() && !CheckBackendUrl(o.backendUrl, o.allowInsecureBackend, error))
    return std::nullopt;
  return o;
}

}  // namespace ink
