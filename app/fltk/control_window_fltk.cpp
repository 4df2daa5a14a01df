// The control window on Linux: FLTK widgets, FLTK's message boxes and event loop.
#include "control_window.h"

#include "actions.h"
#include "fltk_window.h"
#include "messages.h"
#include "window_layout.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Hor_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, handed on unchanged to the folder opener started by posix_spawnp.
extern char** environ;

// These stay null until build_control_window runs; every function below dereferences them, so none
// may be called before the window is built.
Fl_Window* control_window = nullptr;
Fl_Hor_Value_Slider* size_slider = nullptr;
Fl_Hor_Value_Slider* quality_slider = nullptr;
Fl_Hor_Value_Slider* zoom_slider = nullptr;
Fl_Button* capture_button = nullptr;
Fl_Button* compress_button = nullptr;
Fl_Box* credit_box = nullptr;
Fl_Box* result_box = nullptr;
Fl_Button* open_folder_button = nullptr;

namespace {

// Places the label in the space to the left of the slider, and takes the slider's bounds, step and
// starting value from the range.
Fl_Hor_Value_Slider* make_slider(const control_place& place, const slider_range& range)
{
    Fl_Hor_Value_Slider* slider =
        new Fl_Hor_Value_Slider(place.x, place.y, place.w, place.h, place.label);
    slider->align(FL_ALIGN_LEFT);
    // The labels lie in the 50 pixels left of the sliders: "Quality" fits whole at 12 points.
    slider->labelsize(12);
    slider->bounds(range.low, range.high);
    slider->step(range.step);
    slider->value(range.initial);
    return slider;
}

// A lambda without captures converts to FLTK's callback pointer, so the action's function pointer
// travels through the widget's void* user data and is cast back to be called.
Fl_Button* make_button(const control_place& place, void (*action)())
{
    Fl_Button* button = new Fl_Button(place.x, place.y, place.w, place.h, place.label);
    button->callback([](Fl_Widget*, void* data) { reinterpret_cast<void (*)()>(data)(); },
                     reinterpret_cast<void*>(action));
    return button;
}

}  // namespace

namespace {

// False while an action runs; set by set_controls_active and read by close_unless_busy.
bool controls_active = true;
// Set by show_result and read when the open-folder button is pressed.
std::string result_folder;

// Opens the folder of the map in the desktop's file manager, through the desktop's own opener;
// said when there is none.
void open_result_folder(Fl_Widget*, void*)
{
    // Reaps, without blocking, every opener started by earlier clicks that has finished, so none
    // is left behind as a zombie.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    char opener[] = "xdg-open";
    // data() gives the non-const char* that argv needs; the string outlives the call, because
    // posix_spawnp copies the arguments into the child.
    char* argv[] = {opener, result_folder.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp searches PATH for the opener. Only a failure to start it is reported; the
    // opener's own exit status is never looked at.
    if (posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) != 0)
        show_message(("No program to open folders was found (xdg-open): the map is in '" +
                      result_folder + "'.").c_str());
}

// Runs when the window is asked to close; hiding the only shown window lets Fl::run return, while
// an action is running the request is dropped.
void close_unless_busy(Fl_Widget* window, void*)
{
    if (controls_active)
        window->hide();
}

}  // namespace

// Widgets created after the window join it as children until end() is called, so all of them must
// be made before that call.
Fl_Window* build_control_window()
{
    // Each widget becomes a child of the window while it is the current group.
    control_window = new Fl_Window(window_width, window_height, window_title);
    size_slider = make_slider(size_place, size_range);
    capture_button = make_button(capture_place, capture_action);
    quality_slider = make_slider(quality_place, quality_range);
    zoom_slider = make_slider(zoom_place, zoom_range);
    compress_button = make_button(compress_place, compress_action);
    credit_box = new Fl_Box(credit_place.x, credit_place.y, credit_place.w, credit_place.h,
                            credit_place.label);
    credit_box->box(FL_FLAT_BOX);
    result_box = new Fl_Box(result_place.x, result_place.y, result_place.w, result_place.h);
    result_box->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
    result_box->labelsize(12);
    open_folder_button = new Fl_Button(open_folder_place.x, open_folder_place.y,
                                       open_folder_place.w, open_folder_place.h,
                                       open_folder_place.label);
    open_folder_button->callback(open_result_folder);
    open_folder_button->hide();
    control_window->end();
    // Replaces FLTK's default close handling so that a close can be refused while an action runs.
    control_window->callback(close_unless_busy);
    return control_window;
}

int run_control_window()
{
    build_control_window()->show();
    // Fl::run returns 0 once no window is shown.
    return Fl::run();
}

slider_settings current_sliders()
{
    return {size_slider->value(), quality_slider->value(), zoom_slider->value()};
}

void show_message(const char* text)
{
    fl_message_title(window_title);
    fl_message("%s", text);
}

void show_error(const char* text)
{
    fl_message_title(window_title);
    fl_alert("%s", text);
}

bool ask_question(const char* text)
{
    fl_message_title(window_title);
    // fl_choice returns the index of the pressed button, and "Yes" is the second one, so Yes gives
    // 1; the text goes through "%s" so that a '%' inside it is printed as it stands.
    return fl_choice("%s", "No", "Yes", nullptr, text) == 1;
}

void show_result(const std::string& line, const std::string& folder)
{
    result_folder = folder;
    // copy_label keeps a copy of its own, because line may be a temporary.
    result_box->copy_label(line.c_str());
    // An empty line hides the button, so no folder can be opened before a map is written.
    line.empty() ? open_folder_button->hide() : open_folder_button->show();
    control_window->redraw();
    // Drawn at once, because the event loop may be blocked by the running action.
    Fl::flush();
}

void show_window_title(const char* title)
{
    control_window->copy_label(title);
    Fl::flush();
}

void set_controls_active(bool active)
{
    controls_active = active;
    // Only these five are switched; the result line and the open-folder button keep their state.
    for (Fl_Widget* control : {static_cast<Fl_Widget*>(size_slider),
                               static_cast<Fl_Widget*>(quality_slider),
                               static_cast<Fl_Widget*>(zoom_slider),
                               static_cast<Fl_Widget*>(capture_button),
                               static_cast<Fl_Widget*>(compress_button)})
        active ? control->activate() : control->deactivate();
    Fl::flush();
}

// A terminal does not pause the programs that write to it.
void keep_console_running(bool)
{
}

void answer_desktop()
{
    // Handles pending events and returns without waiting for new ones.
    Fl::check();
}

bool output_is_terminal()
{
    // isatty returns 1 only when the descriptor is a terminal.
    return isatty(STDOUT_FILENO) == 1;
}
