#pragma once
// Diagnostics of the story tools: "file:line:col: error[IVSnnnn]: message" (the code in
// brackets when the diagnostic has one; the codes and what they mean are in
// authoring/diagnostic_codes.h and docs/story-diagnostics.md).

#include <string>
#include <string_view>
#include <vector>

namespace ink::script {

struct SourceLoc {
  int line = 0;  // from 1; 0 when the item has no place in a script (content from JSON)
  int col = 0;   // from 1
};

enum class Severity { error, warning };

struct Diagnostic {
  std::string file;
  SourceLoc loc;
  Severity severity = Severity::error;
  std::string message;
  int code = 0;  // IVS code number; 0 for none
  // A second place that explains this one (a duplicate's first definition); line 0 for none.
  SourceLoc noteLoc{};
  std::string note = {};
};

std::string FormatDiagnostic(const Diagnostic& d);
// "file:line:col: note: ..." for the diagnostic's note; empty when it has none.
std::string FormatNote(const Diagnostic& d);

class Diagnostics {
 public:
  void Error(std::string_view file, SourceLoc loc, std::string message);
  void Warning(std::string_view file, SourceLoc loc, std::string message);
  void Error(std::string_view file, SourceLoc loc, int code, std::string message);
  void Warning(std::string_view file, SourceLoc loc, int code, std::string message);
  // Attaches a note to the diagnostic added last.
  void Note(SourceLoc loc, std::string note);
  bool HasErrors() const { return errorCount_ > 0; }
  int ErrorCount() const { return errorCount_; }
  int WarningCount() const { return static_cast<int>(items_.size()) - errorCount_; }
  const std::vector<Diagnostic>& Items() const { return items_; }
  // Orders by file, line and column (stable for equal places).
  void Sort();
  void Append(const Diagnostics& other);

 private:
  std::vector<Diagnostic> items_;
  int errorCount_ = 0;
};

}  // namespace ink::script
