#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ports/port_list.h"
#include "support/view_state_reset.h"
#include "view/row_bands.h"
#include "view/view_state.h"

namespace plovik::viewtest {

/// Entry i of a test list: "ttyA", "ttyB", ... so every row shows which entry it holds.
inline std::string EntryName(int32_t i) { return std::string("tty") + static_cast<char>('A' + i); }

/// Puts the view state, the band tables and the port list back to program start around each
/// test, since all of them are module-level.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override { ResetAll(); }

  /// Creates `PortList` with `n` entries named by EntryName.
  static void MakeList(int32_t n) {
    PortList.emplace();
    for (int32_t i = 0; i < n; ++i) PortList->Append(EntryName(i));
  }

 private:
  static void ResetAll() {
    ResetViewState();
    // The tables start empty: no click hits anything before the first layout.
    RowBands = RowBandTable{};
    HalfRowBands = HalfRowBandTable{};
    PortList.reset();
  }
};

}  // namespace plovik::viewtest
