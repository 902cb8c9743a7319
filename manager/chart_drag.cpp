#include "manager/chart_drag.h"

#include "manager/chart_input.h"
#include "manager/chart_layout.h"
#include "manager/chart_window.h"

namespace {

// The edges that a drag by a part of the window moves; false for a part
// that no drag of the chart's starts from.
bool EdgesOfHit(WPARAM hit, chart::DragEdges* edges) {
  switch (hit) {
    case HTCAPTION:
      *edges = {false, false, false, false};
      return true;
    case HTLEFT:
      *edges = {true, false, false, false};
      return true;
    case HTRIGHT:
      *edges = {false, false, true, false};
      return true;
    case HTTOP:
      *edges = {false, true, false, false};
      return true;
    case HTBOTTOM:
      *edges = {false, false, false, true};
      return true;
    case HTTOPLEFT:
      *edges = {true, true, false, false};
      return true;
    case HTTOPRIGHT:
      *edges = {false, true, true, false};
      return true;
    case HTBOTTOMLEFT:
      *edges = {true, false, false, true};
      return true;
    case HTBOTTOMRIGHT:
      *edges = {false, false, true, true};
      return true;
    default:
      return false;
  }
}

bool IsMouseMessage(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

bool IsLeftButtonUp(UINT message) {
  return message == WM_LBUTTONUP || message == WM_NCLBUTTONUP;
}

struct Drag {
  HWND window;
  chart::DragEdges edges;
  POINT start;
  chart::Rect start_rect;

  void Follow(POINT cursor) const {
    const chart::Rect rect =
        ChartDragRect(window, start_rect, edges, cursor.x - start.x, cursor.y - start.y);
    const bool move_only = !edges.left && !edges.top && !edges.right && !edges.bottom;
    SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (move_only ? SWP_NOSIZE : 0));
  }
};

}  // namespace

bool DragChart(HWND window, WPARAM hit, LPARAM screen_point) {
  Drag drag = {window, {}, {}, {}};
  if (!EdgesOfHit(hit, &drag.edges)) return false;
  drag.start = {static_cast<short>(LOWORD(screen_point)), static_cast<short>(HIWORD(screen_point))};
  RECT rect = {};
  GetWindowRect(window, &rect);
  drag.start_rect = {rect.left, rect.top, rect.right, rect.bottom};
  // A window in the background gets the mouse's messages only while the
  // mouse is over it: where the mouse is and whether its button is still
  // held are read as well.
  SetCapture(window);
  bool held = true;
  LetGoWatch let_go;
  while (held) {
    MSG message;
    while (held && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        held = false;
      } else if (IsMouseMessage(message.message)) {
        drag.Follow(message.pt);
        held = !IsLeftButtonUp(message.message);
      } else {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    if (!held || !IsWindow(window)) break;
    POINT cursor = {};
    GetCursorPos(&cursor);
    drag.Follow(cursor);
    held = !let_go.LetGo();
    if (held) MsgWaitForMultipleObjects(0, nullptr, FALSE, 15, QS_ALLINPUT);
  }
  if (GetCapture() == window) ReleaseCapture();
  if (IsWindow(window)) RememberChartSize(window);
  return true;
}
