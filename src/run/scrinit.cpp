/*
 * Reads the cursor's row before setting the text window, because the placement afterwards needs
 * it.
 */
#include "run/scrinit.h"

#include <cstdint>

#include "console/console.h"

namespace zembrax {

void SCRINIT(Console& console) {
  const auto stored_row = static_cast<std::int16_t>(console.CursorRow());
  console.SetTextWindow(1, kScreenRows);
  console.PlaceCursor({.row = stored_row});
}

}  // namespace zembrax
