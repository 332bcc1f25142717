#pragma once

class QMouseEvent;

namespace zam::host {

// Tells a move of the pointer itself from a move event that only says the pointer now rests on
// other content: content scrolled or moved under a still pointer, a popup closed over it, a
// window raised beneath it. Qt reports each of these as a mouse move too, either made by Qt for
// the widget now under the pointer or sent by the window system at the position it had already.

// Starts keeping the pointer events that the window system delivers to the application's
// windows, once. A widget that judges its moves calls it when it is made.
void watchPointer();

// Whether `e`, a move delivered to a widget, is the delivery of a pointer move that the window
// system reported at a position other than the last one it reported.
bool pointerMoved(const QMouseEvent& e);

} // namespace zam::host
