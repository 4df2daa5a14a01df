// The tool's window, built from window_layout.h with the platform's own controls: FLTK's on
// Linux (fltk/), the system's own on Windows (win32/). Its buttons run the actions (actions.h),
// which reach the window only through the calls below.
#pragma once

#include <string>

// Builds and shows the window and runs its event loop until the window is closed; returns the
// exit status (0).
int run_control_window();

// The sliders as the player left them.
struct slider_settings {
    double size, quality, zoom;
};
slider_settings current_sliders();

// An information box with one button, shown until the player closes it.
void show_message(const char* text);

// A question with the buttons Yes and No; true for Yes.
bool ask_question(const char* text);

// An error box titled like the window, with `text` and one button that closes it.
void show_error(const char* text);

// The line that says where the map went (`line`), with the button that opens `folder` in the
// desktop's own file manager; both hidden again for an empty line.
void show_result(const std::string& line, const std::string& folder);

// The window's title, shown at once, while an action keeps the event loop waiting.
void show_window_title(const char* title);

// While an action runs: the window's controls inactive and its close ignored (false), or
// active again (true).
void set_controls_active(bool active);

// While a capture runs (true), a click into the tool's console must not pause it: on Windows the
// console's text selection (QuickEdit) is off until the capture ends (false) or the tool is ended
// meanwhile, and then the player's mode is back. In the window and in the command alike.
void keep_console_running(bool capturing);

// Handles whatever the desktop has sent the window, without waiting: the window answers its
// desktop (and shows its title) while an action keeps the event loop waiting.
void answer_desktop();

// Whether standard output is a terminal (on Windows, a console).
bool output_is_terminal();
