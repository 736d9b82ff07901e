#include "app/terminal_modes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "bus/modem_ports.h"
#include "bus/modem_query.h"
#include "report/report_gather.h"
#include "report/report_json.h"
#include "report/report_text.h"
#include "report/report_texts.h"
#include "words/port_texts.h"

namespace plovik {
namespace {

int Written(bool ok) {
  if (ok && std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "plovik: cannot write to standard output: %s\n", std::strerror(errno));
  return 1;
}

int Explain(const Options& options) {
  // The tooltips' line on ModemManager and its fix need what it says; without a main loop
  // the report asks it once, briefly, and does without when it does not answer.
  ModemPorts() = QueryModemPorts();
  std::optional<Report> report;
  ReportScope scope = ReportScope::kFull;
  if (options.explainName.empty()) {
    report = GatherReport();
  } else {
    scope = ReportScope::kOnePort;
    report = GatherPortReport(options.explainName);
    if (!report) {
      std::fprintf(stderr, "%s\n",
                   FillText(kUnknownPort, {{"{name}", options.explainName}}).c_str());
      return 1;
    }
  }
  if (options.format == ReportFormat::kJson) {
    return Written(WriteReportJson(*report, stdout));
  }
  return Written(WriteReportText(*report, scope, stdout));
}

}  // namespace

int RunTerminalMode(const Options& options) {
  switch (options.mode) {
    case Mode::kExplain:
      return Explain(options);
    case Mode::kHelp:
      return Written(std::fputs(HelpText().c_str(), stdout) >= 0);
    case Mode::kVersion:
      return Written(std::printf("plovik %s\n", PLOVIK_VERSION) >= 0);
    case Mode::kWindow:
      break;
  }
  return 0;
}

}  // namespace plovik
