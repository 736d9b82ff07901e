#include "view/view_state.h"

namespace plovik {

// Constant-initialised: they hold their start values before any other code of the program
// runs, static initialisers included.
constinit int32_t TopIndex = kScrollToEnd;
constinit bool RefreshPending = false;
constinit int32_t FlashTarget = 0;
constinit bool FirstActivation = true;

}  // namespace plovik
