/*
 * Builds the text that the tool shows the player. capture_stop_message picks the sentence for a
 * stopped capture from three tables in turn: refusals made before any key was sent, stops after
 * the keys began (given the closing sentence that no map was written), and then the desktop and
 * disk cases, with a general fallback. The other functions format the one-line "capture:" reports
 * for the terminal and the window titles built on window_title. Size indices are zero-based and
 * shown to the player plus one, matching the Size slider.
 */
#include "messages.h"

#include "map_capture.h"

#include <chrono>
#include <filesystem>

namespace {

std::string current_folder()
{
    // Errors are swallowed; a failed lookup gives an empty path and so an empty folder name in the
    // message.
    std::error_code failed;
    return std::filesystem::current_path(failed).string();
}

// Why a capture did not start, when it sent no key; "" for other statuses.
std::string refusal(game_status status)
{
    // Each of these sentences says whether a key was sent, because a refusal happens before the
    // capture touches the game.
    switch (status) {
    case game_status::window_too_small:
        return "The game window is too small for a capture: its map view must show at least " +
               std::to_string(min_client_width) + " x " + std::to_string(min_client_height) +
               " pixels.\nGive the game its usual 800 x 600 window and try again. No key was sent.";
    case game_status::window_size_unfit:
        return "Tilequilt takes maps of the game shown at 800 x 600 so far.\nSet the game (or its "
               "resolution mod) to 800 x 600 in a window and try again. No key was sent.";
    case game_status::focus_refused:
        return "The capture did not start: the game did not get the keyboard within " +
               std::to_string(focus_wait.count()) +
               " seconds.\nClick into the game window when the tool asks for it, or try again.";
    case game_status::game_elevated:
        return "The capture did not start: the game runs as administrator, and Windows drops the "
               "keys of a program with fewer rights.\nStart Tilequilt the same way (right-click, "
               "Run as administrator) and try again. No key was sent.";
    default:
        return "";
    }
}

// Why a capture stopped after its keys began, up to the sentence that says no map was written;
// "" for other statuses.
std::string stop_before_the_map(game_status status)
{
    // Each text ends in "\n" or ". " because capture_stop_message adds the closing sentence
    // straight after it.
    switch (status) {
    case game_status::window_gone:
        return "The capture stopped: the game window was closed or hidden.\n";
    case game_status::focus_lost:
        return "The capture stopped: another window took the keyboard.\n";
    case game_status::snapshot_failed:
        return "The capture stopped: no snapshot could be taken of the game window (it showed "
               "nothing of the game).\nIs the game minimised, or in full-screen mode? Give it a "
               "window and try again. ";
    case game_status::view_misplaced:
        return "The capture stopped: the game's map did not scroll as far as the keys asked "
               "(it missed a keystroke, or the map ends earlier than its size says).\n"
               "Check the Size setting and try again. ";
    case game_status::map_size_unchecked:
        return "The capture stopped: the map's size could not be checked (its edges show nothing "
               "but black, like unexplored land).\nGive its size and try again. ";
    case game_status::view_unsettled:
        return "The capture stopped: the game did not finish drawing its map view within " +
               std::to_string(settle_limit.count()) +
               " seconds of the keys.\nIs the computer very busy? Close other programs and try "
               "again. ";
    case game_status::control_dropped:
        return "The capture stopped: the desktop let go of the Ctrl key while the tool held it, "
               "so no more arrow keys were sent.\nKeep your hands off the keyboard and mouse "
               "during a capture and try again. ";
    default:
        return "";
    }
}

// The other ways a capture stops: where the desktop or the disk is what the player must see to.
std::string stop_for_the_desktop(game_status status)
{
    // Reached only for statuses that neither of the other tables names; these get no sentence
    // about earlier pictures.
    switch (status) {
    case game_status::keys_undelivered:
        return "The capture stopped: the desktop did not pass the keystrokes on to the game.\n"
               "If it asked whether to allow remote input, allow it and try again.";
    case game_status::interrupted:
        return "The capture was interrupted.";
    case game_status::window_covered:
        return "The capture stopped: another window lies over the game, and this desktop "
               "cannot take snapshots of covered windows.\nMove it away and try again.";
    case game_status::window_off_display:
        return "The capture stopped: part of the game window lies off the display, and this "
               "desktop cannot take a snapshot of it there.\nMove the game fully onto the display "
               "and try again.";
    case game_status::file_failed:
        return std::string("The capture stopped: the snapshot file ") + snapshot_file_name +
               " could not be written in the folder '" + current_folder() + "'.\nIs the disk full?";
    default:
        return "The capture stopped.";
    }
}

}  // namespace

std::string capture_stop_message(game_status status)
{
    // An ok status has nothing to explain, so the empty string comes back.
    if (status == game_status::ok)
        return "";
    // Refusals come first; an empty text means the status is not a refusal, and the next table is
    // tried.
    if (std::string text = refusal(status); !text.empty())
        return text;
    // A map of another size is named in the line told before this message.
    const std::string text = stop_before_the_map(status);
    // map_size_differs and map_size_unusual have no text in the table, so they get the closing
    // sentence alone. For example, view_misplaced gives its two lines followed by "No map was
    // written; earlier pictures are unchanged."
    if (!text.empty() || status == game_status::map_size_differs ||
        status == game_status::map_size_unusual)
        return text + "No map was written; earlier pictures are unchanged.";
    return stop_for_the_desktop(status);
}

// Indices 0 to 3 get a name and their tile count, higher ones the count alone; size_index must lie
// within map_tiles. Index 1, for example, gives "a medium map (" followed by that count and "
// tiles a side)".
std::string map_size_name(int size_index)
{
    static const char* const names[] = {"a small map", "a medium map", "a large map",
                                        "an extra-large map"};
    const std::string tiles = std::to_string(map_tiles[size_index]) + " tiles a side";
    if (size_index < 4)
        return std::string(names[size_index]) + " (" + tiles + ")";
    return "a map of " + tiles;
}

// Both indices are shown plus one. Asked 0 with a map of index 2 gives "larger than Size 1 says:
// it is a large map (...); set Size to 3".
std::string map_size_line(int asked_size_index, int map_size_index)
{
    return std::string("capture: this map is ") +
           (map_size_index > asked_size_index ? "larger" : "smaller") + " than Size " +
           std::to_string(asked_size_index + 1) + " says: it is " + map_size_name(map_size_index) +
           "; set Size to " + std::to_string(map_size_index + 1) + " and capture again";
}

// A negative asked index stands for no size given, and the ", not Size N" clause is then left out;
// asked 1 with map 3 gives "this map is an extra-large map (...), not Size 2: capturing it whole".
std::string resizing_line(int asked_size_index, int map_size_index)
{
    return "capture: this map is " + map_size_name(map_size_index) +
           (asked_size_index >= 0 ? ", not Size " + std::to_string(asked_size_index + 1) : "") +
           ": capturing it whole";
}

std::string resizing_title(int map_size_index)
{
    return std::string(window_title) + " - capturing " + map_size_name(map_size_index);
}

// The tile counts come from map_size_table: the first entry has no separator, the last is joined
// with " or ", and the rest with ", ", so three entries a, b and c read "a, b or c". A count above
// the largest size is shown as "over" that size rather than as "about" a number.
std::string unusual_size_line(int tiles)
{
    std::string sizes;
    for (size_t i = 0; i < map_size_table.size(); ++i)
        sizes += (i == 0 ? "" : i + 1 == map_size_table.size() ? " or " : ", ") +
                 std::to_string(map_size_table[i].map_pixels / tile_pixels);
    const int largest = map_size_table.back().map_pixels / tile_pixels;
    return "capture: the view stops as if this map were " +
           (tiles > largest ? "over " + std::to_string(largest)
                            : "about " + std::to_string(tiles)) +
           " tiles a side, which is none of the sizes (" + sizes +
           " tiles a side): Tilequilt cannot capture it (if the game stopped scrolling, capture "
           "again)";
}

std::string window_size_line(int width, int height)
{
    return "capture: the game window shows " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels inside its frame, not 800 x 600";
}

std::string size_unchecked_line(int size_index)
{
    return "capture: the map's size could not be checked (its edge shows nothing but black, like "
           "unexplored land): it was taken as Size " +
           std::to_string(size_index + 1) + " says";
}

// Screen 3 of 40 with 25 seconds to go reads "capture: screen 3 of 40, 25 s left".
std::string progress_line(int screen, int screens, int seconds_left)
{
    return "capture: screen " + std::to_string(screen) + " of " + std::to_string(screens) + ", " +
           std::to_string(seconds_left) + " s left";
}

std::string map_written_line(const std::string& folder)
{
    // The / operator puts in the platform's path separator between the folder and the file name.
    return "Map written: " + (std::filesystem::path(folder) / result_file_name).string();
}

std::string progress_title(int screen, int screens)
{
    return std::string(window_title) + " - " + std::to_string(screen) + " of " +
           std::to_string(screens);
}

// Each known failure returns its own advice; image_failure::other breaks out to the general advice
// at the end, as would any value not listed.
const char* image_error_advice(image_failure what_failed)
{
    switch (what_failed) {
    case image_failure::file:
        return "Free some space on the disk, close any program that has the file open, or start "
               "the tool in another folder; then try again.";
    case image_failure::picture:
        return "The tool cannot work with that picture: capture the map again to make a new one.";
    case image_failure::memory:
        return "The computer ran out of memory: close other programs and try again.";
    case image_failure::other:
        break;
    }
    return "Try again; if it happens again, start the tool from a terminal and keep what it says.";
}

const char* waiting_title(game_status status)
{
    // Static, so the pointers that c_str() returns stay valid after the function returns; each
    // string is built once, on the first call.
    static const std::string click = std::string(window_title) + " - click into the game";
    static const std::string allow = std::string(window_title) + " - allow the keystrokes";
    if (status == game_status::focus_refused)
        return click.c_str();
    if (status == game_status::keys_undelivered)
        return allow.c_str();
    // Every other status, ok included, gets the plain title back, which is how show_waiting
    // restores the window's title.
    return window_title;
}

std::string waiting_line(game_status status)
{
    if (status == game_status::keys_undelivered)
        return "capture: waiting for the desktop to allow the keystrokes (" +
               std::to_string(permission_wait.count()) + " s at most)";
    // Every status other than keys_undelivered gets the request to click into the game.
    return "capture: click into the game window: this desktop gives it the keyboard only then (" +
           std::to_string(focus_wait.count()) + " s at most)";
}

std::string result_held_line(const std::string& file, const std::string& holder)
{
    // An empty holder, where the program holding the file is not named, reads as "another
    // program".
    return "capture: the map is done, but " + (holder.empty() ? "another program" : holder) +
           " holds '" + file + "' open, which keeps it from being replaced: close it there (a "
           "picture viewer showing it?); waiting for it";
}

std::string result_held_title(const std::string& file)
{
    // Only the file's name is shown, not its folder, which keeps the title short.
    return "Tilequilt - close the program showing " +
           std::filesystem::path(file).filename().string();
}

std::string folder_unfit_line(const std::string& folder, bool writable)
{
    // An unwritable folder is reported first; a writable one reaches the caller only because it is
    // temporary, so the second text is about a temporary folder.
    if (!writable)
        return "The maps cannot be written into the folder '" + folder + "'.";
    return "The maps would go into '" + folder +
           "', a temporary folder that the system empties (is Tilequilt running from inside its "
           "zip file?).";
}

std::string pictures_question(const std::string& folder_unfit, const std::string& pictures)
{
    // The unfit line stays on its own line above the question, so the Yes/No box says why it is
    // asking.
    return folder_unfit + "\nWrite them into your Pictures folder '" + pictures + "' instead?";
}

std::string pictures_hint(const std::string& pictures)
{
    // Printed after the unfit line when the tool runs without its window, where no question can be
    // asked.
    return "Start it with --in-pictures to write them into '" + pictures +
           "', or in a folder of your own.";
}
