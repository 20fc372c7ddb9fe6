/*
 * Sorts command-line words into positional arguments and named values, and answers lookups on the
 * result. ParseArguments does not stop at a usage problem: it records the first one and reads on,
 * so a caller has to look at problem before using the values.
 */
#include "authoring/arguments.h"

#include <algorithm>

namespace ink::script {

namespace {

bool Contains(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

const std::string& Arguments::Get(std::string_view name) const {
  // A static empty string gives the returned reference something lasting to refer to when the
  // option is missing.
  static const std::string kNone;
  auto it = values.find(name);
  return it == values.end() || it->second.empty() ? kNone : it->second.back();
}

std::string Arguments::ValueOr(std::string_view name, std::string_view fallback) const {
  return Has(name) ? Get(name) : std::string(fallback);
}

const std::vector<std::string>& Arguments::All(std::string_view name) const {
  static const std::vector<std::string> kNone;
  auto it = values.find(name);
  return it == values.end() ? kNone : it->second;
}

bool Arguments::Require(const std::vector<std::string_view>& names) {
  for (std::string_view name : names) {
    if (!Has(name)) {
      // A problem found earlier, such as one from parsing, is kept.
      if (problem.empty()) problem = "--" + std::string(name) + " is required";
      return false;
    }
  }
  return true;
}

Arguments ParseArguments(const std::vector<std::string>& args, size_t first,
                         const KnownOptions& known) {
  Arguments a;
  const auto fail = [&](std::string why) {
    if (a.problem.empty()) a.problem = std::move(why);
  };
  bool optionsEnded = false;
  for (size_t i = first; i < args.size(); ++i) {
    std::string s = args[i];
    // The length test makes an empty word and a lone "-" positional.
    if (optionsEnded || s.size() < 2 || s[0] != '-') {
      a.positional.push_back(std::move(s));
      continue;
    }
    if (s == "--") {
      optionsEnded = true;
      continue;
    }
    if (s == "--help" || s == "-h") {
      a.help = true;
      continue;
    }
    // Rewritten before the "--" test below, which would refuse it as an unknown option.
    if (s == "-o") s = "--out";
    if (s.rfind("--", 0) != 0) {
      fail("unknown option " + s);
      continue;
    }
    std::string name = s.substr(2), value;
    // Only the first '=' splits: --out=a=b gives the name "out" and the value "a=b".
    const size_t eq = name.find('=');
    const bool inlineValue = eq != std::string::npos;
    if (inlineValue) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const bool isSwitch = Contains(known.switches, name);
    const bool repeats = Contains(known.repeatable, name);
    if (!isSwitch && !repeats && !Contains(known.valued, name)) {
      fail("unknown option --" + name);
      continue;
    }
    if (isSwitch) {
      if (inlineValue) fail("--" + name + " takes no value");
    } else if (!inlineValue) {
      if (i + 1 >= args.size()) {
        fail("--" + name + " needs a value");
        continue;
      }
      // The next word is taken whatever it looks like, so a value may begin with '-'.
      value = args[++i];
    }
    // The lookup creates the entry. A switch then stores an empty string in it, which is how Has
    // sees the switch and how a second use is noticed.
    auto& slot = a.values[name];
    if (!slot.empty() && !repeats) {
      fail("--" + name + " is given twice");
      continue;
    }
    slot.push_back(std::move(value));
  }
  return a;
}

}  // namespace ink::script
