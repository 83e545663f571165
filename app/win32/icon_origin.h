#pragma once

#include <windows.h>

namespace zarvel::ui {

// Where an icon of cx by cy pixels is drawn to stand centred in a client
// area of the given size; the divisions truncate toward zero.
inline POINT CentredIconOrigin(int clientWidth, int clientHeight, int cx, int cy) {
  return POINT{(clientWidth - cx + 1) / 2, (clientHeight - cy + 1) / 2};
}

}  // namespace zarvel::ui
