#pragma once
// The command-line options of every inkvale-story command, read one way.
//
// "--name VALUE" and "--name=VALUE" for options that take a value, "--name" alone for
// switches, "-o" for "--out", "--help" or "-h" anywhere for the command's help, "--" before
// arguments that start with '-'. Anything else is a positional argument. An unknown option,
// a missing value or an option given twice (unless it may repeat) is a usage problem.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ink::script {

struct KnownOptions {
  std::vector<std::string_view> valued = {};      // take a value
  std::vector<std::string_view> repeatable = {};  // take a value and may be given more than once
  std::vector<std::string_view> switches = {};    // take none
};

struct Arguments {
  std::map<std::string, std::vector<std::string>, std::less<>> values;  // switches hold ""
  std::vector<std::string> positional;
  bool help = false;
  std::string problem;  // the first usage problem; empty when none

  bool Has(std::string_view name) const { return values.find(name) != values.end(); }
  // The option's (last) value; "" when it is not given.
  const std::string& Get(std::string_view name) const;
  std::string ValueOr(std::string_view name, std::string_view fallback) const;
  // Every value of a repeatable option, in order.
  const std::vector<std::string>& All(std::string_view name) const;
  // Sets problem to "--NAME is required" for the first name not given; false then.
  bool Require(const std::vector<std::string_view>& names);
};

// Reads args from index first on (the words before are the command's name).
Arguments ParseArguments(const std::vector<std::string>& args, size_t first,
                         const KnownOptions& known);

}  // namespace ink::script
