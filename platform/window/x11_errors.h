// Xlib's own answer to an error from the server ends the program. A request
// about a window that is gone by the time the server reads it (SDL wakes
// its event wait through the focused window, and a message box's window
// goes as soon as it is answered) is harmless: it is passed over instead.
#pragma once

namespace vorn::window {

// Every later error about a window that is gone is passed over; any other
// goes to the handler that was there before.
void PassOverGoneWindowErrors();

}  // namespace vorn::window
