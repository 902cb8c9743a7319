// The keyboard window's chart: 56 owner-drawn buttons that keep the dialog
// resource's proportions at any size, a window no larger than its monitor's
// work area, label faces sized from the keys (fonts counted in
// object_count.h, replaced and released as the size changes).
#pragma once

#include <windows.h>

#include "manager/chart_layout.h"

// At set-up: takes the buttons' places from the dialog as built, sizes the
// window (the stored width or the resource's size, in the keyboard's shape,
// fitted to the monitor) and lays the chart out.
void SetUpChart(HWND window);
// WM_SIZE other than minimising: the buttons and faces follow.
void OnChartSize(HWND window);
// WM_GETMINMAXINFO: down to about a third of the work area's width, no
// larger than the work area.
void LimitChartTracking(HWND window, MINMAXINFO* limits);
// WM_EXITSIZEMOVE: a size the user dragged goes into Settings.chart_width and chart_height.
void RememberChartSize(HWND window);
// The window's rectangle for a drag of its caption or frame (chart_drag.h)
// from start by (dx, dy), within the limits of LimitChartTracking.
chart::Rect ChartDragRect(HWND window, const chart::Rect& start, chart::DragEdges edges, int dx,
                          int dy);
// WM_SIZING (a resize by the system's own loop, from the keyboard): the
// proposed rectangle in the keyboard's shape.
void KeepChartShape(HWND window, WPARAM edge, RECT* proposed);
// WM_DPICHANGED: the suggested rectangle, and the layout for it.
void OnChartDpiChanged(HWND window, const RECT* suggested);
// WM_DRAWITEM of a chart button.
void DrawChartButton(const DRAWITEMSTRUCT& item);
// WM_DESTROY: the buttons are gone; their faces are released.
void ForgetChart();
