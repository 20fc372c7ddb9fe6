#include "app/options.h"

#include <charconv>

namespace ink {

const char* AppUsage() {
  return "usage: inkvale [options]\n"
         "  --headless               run without a window, on a virtual clock\n"
         "  --frames N               stop after N frames (headless default 600)\n"
         "  --screenshot FILE        write the last frame as PNG\n"
         "  --device phone|tablet|desktop\n"
         "                           emulate an Android phone or tablet layout\n"
         "  --data-dir DIR           keep settings and saves in DIR\n"
         "                           (default $XDG_DATA_HOME/inkvale)\n"
         "  --log-level log|warning|error|none\n"
         "                           what goes to stderr (default log)\n"
         "  --help                   this text\n";
}

std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args,
                                          std::string& error) {
  AppOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
      o.deviceGiven = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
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
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  if (o.headless && o.frames < 0) o.frames = 600;
  return o;
}

}  // namespace ink
