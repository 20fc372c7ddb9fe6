/*
 * Collects problems found by the story tools and turns them into text lines. They go into one list
 * in the order they are added, with a separate error count, so ErrorCount needs no scan and
 * WarningCount is the rest of the list. A note goes to the newest entry, so it must be added
 * before another diagnostic or a Sort changes which entry is last.
 */
#include "authoring/diagnostics.h"

#include <algorithm>

#include "authoring/diagnostic_codes.h"

namespace ink::script {

std::string FormatDiagnostic(const Diagnostic& d) {
  std::string out = d.file;
  out += ':';
  out += std::to_string(d.loc.line);
  out += ':';
  out += std::to_string(d.loc.col);
  out += d.severity == Severity::error ? ": error" : ": warning";
  if (d.code > 0) out += "[" + CodeName(d.code) + "]";
  out += ": ";
  out += d.message;
  return out;
}

std::string FormatNote(const Diagnostic& d) {
  // A note needs both its text and a line of 1 or more; with either one lacking the result is
  // empty.
  if (d.note.empty() || d.noteLoc.line <= 0) return {};
  return d.file + ':' + std::to_string(d.noteLoc.line) + ':' + std::to_string(d.noteLoc.col) +
         ": note: " + d.note;
}

void Diagnostics::Note(SourceLoc loc, std::string note) {
  // With no diagnostic to attach to, the note is dropped.
  if (items_.empty()) return;
  items_.back().noteLoc = loc;
  items_.back().note = std::move(note);
}

void Diagnostics::Error(std::string_view file, SourceLoc loc, std::string message) {
  Error(file, loc, 0, std::move(message));
}

void Diagnostics::Warning(std::string_view file, SourceLoc loc, std::string message) {
  Warning(file, loc, 0, std::move(message));
}

void Diagnostics::Error(std::string_view file, SourceLoc loc, int code, std::string message) {
  items_.push_back({std::string(file), loc, Severity::error, std::move(message), code});
  ++errorCount_;
}

void Diagnostics::Warning(std::string_view file, SourceLoc loc, int code, std::string message) {
  items_.push_back({std::string(file), loc, Severity::warning, std::move(message), code});
}

void Diagnostics::Sort() {
  std::stable_sort(items_.begin(), items_.end(), [](const Diagnostic& a, const Diagnostic& b) {
    if (a.file != b.file) return a.file < b.file;
    if (a.loc.line != b.loc.line) return a.loc.line < b.loc.line;
    return a.loc.col < b.loc.col;
  });
}

void Diagnostics::Append(const Diagnostics& other) {
  for (const auto& d : other.items_) {
    items_.push_back(d);
    // WarningCount subtracts errorCount_ from the list size, so copied errors must be counted here
    // too.
    if (d.severity == Severity::error) ++errorCount_;
  }
}

}  // namespace ink::script
