#include "report/report_text.h"

#include <string>
#include <string_view>
#include <vector>

#include "fixes/fix_constants.h"
#include "os/display_text.h"
#include "report/report_texts.h"
#include "words/port_texts.h"

namespace plovik {
namespace {

/// Collects the report's lines; each is written in display form, after `indent` levels.
class TextOut {
 public:
  explicit TextOut(FILE* out) : out_(out) {}

  void Line(std::string_view text, int indent = 0) {
    std::string line;
    for (int level = 0; level < indent; ++level) line += kReportIndent;
    line += DisplayText(text);
    line += '\n';
    ok_ = ok_ && std::fwrite(line.data(), 1, line.size(), out_) == line.size();
  }

  /// Each line of the multi-line `text` (a rule file), indented.
  void Block(std::string_view text, int indent) {
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      Line(text.substr(0, end), indent);
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
  }

  bool Ok() const { return ok_ && std::fflush(out_) == 0 && !std::ferror(out_); }

 private:
  FILE* out_;
  bool ok_ = true;
};

std::string FixWhat(const UdevFix& fix) {
  switch (fix.kind) {
    case UdevFix::Kind::kAccess:
      return kAccessWhat;
    case UdevFix::Kind::kLatency:
      return FillText(kLatencyWhat, {{"{ms}", std::to_string(kLowLatencyMs)}});
    case UdevFix::Kind::kModemManagerIgnore:
      return kModemManagerWhat;
    case UdevFix::Kind::kFixedName:
      break;
  }
  return FillText(kFixedNameWhat, {{"{link}", fix.link}});
}

void WriteFix(TextOut& out, const std::string& name, const UdevFix& fix) {
  const std::string what = FixWhat(fix);
  out.Line(FillText(kFixHeading, {{"{name}", name}, {"{what}", what}}));
  out.Line(FillText(kRuleFileLabel, {{"{file}", fix.file}}), 1);
  out.Block(fix.rule, 2);
  // The commands stand at the start of their lines, so that they can be pasted into a
  // shell as they are: a here-document ends only at a line that is its word alone.
  out.Line(kInstallLabel, 1);
  for (const std::string& command : fix.install) out.Block(command, 0);
  out.Line(kUndoLabel, 1);
  for (const std::string& command : fix.undo) out.Block(command, 0);
}

}  // namespace

bool WriteReportText(const Report& report, ReportScope scope, FILE* out) {
  TextOut text(out);
  const bool full = scope == ReportScope::kFull;
  if (full && report.listed.empty()) text.Line(kNoListedPorts);
  for (const ListedPortReport& port : report.listed) {
    text.Line(port.node);
    for (const std::string& line : port.lines) text.Line(line, 1);
  }
  if (full && report.unlisted.empty()) text.Line(kEveryPortListed);
  if (!report.unlisted.empty()) {
    text.Line(kUnlistedHeading);
    for (const UnlistedPortReport& port : report.unlisted) text.Line(port.line, 1);
  }
  if (!report.portless.empty()) {
    text.Line(kPortlessHeading);
    for (const PortlessDeviceReport& device : report.portless) text.Line(device.line, 1);
  }
  for (const ListedPortReport& port : report.listed) {
    for (const UdevFix& fix : port.fixes) WriteFix(text, port.name, fix);
  }
  for (const UnlistedPortReport& port : report.unlisted) {
    for (const UdevFix& fix : port.fixes) WriteFix(text, port.name, fix);
  }
  return text.Ok();
}

}  // namespace plovik
