/*
 * Turns the program's arguments into a command_request. Options are read left to right, and the
 * first one that is unknown or badly formed ends the parse through wrong_line, which prints the
 * reason to standard error and returns an answered request with exit status 2. Only once every
 * option has been read are the pairing of --size with --capture, the help or version answer, and
 * the move into the Pictures folder handled.
 */
#include "command_line.h"

#include "game_contract.h"
#include "user_folders.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Printed to standard output, whole, for --help or -h.
const char usage[] =
    "usage: tilequilt [--in-pictures]\n"
    "       tilequilt --capture [--size N]\n"
    "       tilequilt -h | --help | --version\n"
    "\n"
    "Makes one picture of the whole adventure map of a running \"Heroes of Might and Magic III\".\n"
    "Start it in the folder where the pictures should go, with the game's adventure map on\n"
    "screen; set Size to the map's size (1 small, 2 medium, 3 large, 4 extra large, 5 to 7 the\n"
    "maps of 180, 216 and 252 tiles a side) and press capture: a wrong Size is found and\n"
    "mended. It writes result.jpg and result-grid.jpg; compress writes scaled-down copies.\n"
    "\n"
    "  --in-pictures  write them into your Pictures folder (your home folder when there is\n"
    "                 none) instead of the current folder, as when started from the menu\n"
    "  --capture      capture once without the window, in the current folder, and end:\n"
    "                 exit status 0 when the map was written, 1 when the capture stopped\n"
    "  --size N       with --capture: the map's size, 1 to 7 (also --size=N); without it the\n"
    "                 size is found\n";

// A command line the tool does not take: said on standard error, with where the usage is; exit
// status 2.
command_request wrong_line(const std::string& why)
{
    std::fprintf(stderr, "tilequilt: %s\nSee 'tilequilt --help' for what it takes.\n", why.c_str());
    // Marked answered, so the caller only ends the process with this status and does nothing else.
    command_request request;
    request.what = command_request::action::answered;
    request.exit_status = 2;
    return request;
}

}  // namespace

command_request read_command_line(int argc, char** argv)
{
    command_request request;
    bool help = false, version = false, in_pictures = false;
    // Starts at 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            help = true;
        } else if (option == "--version") {
            version = true;
        } else if (option == "--in-pictures") {
            in_pictures = true;
        } else if (option == "--capture") {
            request.what = command_request::action::capture;
        } else if (option == "--size" || option.rfind("--size=", 0) == 0) {
            const std::string sizes = "the map's size, 1 to " + std::to_string(map_size_count);
            // A size_index that is already set means an earlier --size was read.
            if (request.size_index)
                return wrong_line("--size is given twice");
            // A bare --size as the last argument has nothing after it to use as its value.
            if (option == "--size" && i + 1 == argc)
                return wrong_line("--size needs a value: " + sizes);
            // For the bare form, ++i consumes the next argument so the loop skips it; otherwise
            // substr(7) drops the seven characters of "--size=", so "--size=3" yields "3".
            const std::string value = option == "--size" ? argv[++i] : option.substr(7);
            // Only one digit from '1' up to the digit of map_size_count is accepted, so "0", "10"
            // and "3x" are refused; the stored index is zero-based, so "3" becomes 2.
            if (value.size() == 1 && value[0] >= '1' && value[0] <= '0' + map_size_count)
                request.size_index = value[0] - '1';
            else
                return wrong_line("--size takes " + sizes + ", not '" + value + "'");
        } else {
            return wrong_line("unknown option '" + option + "'");
        }
    }
    // Checked after the loop, so the order does not matter: "--size 3 --capture" is accepted.
    if (request.size_index && request.what != command_request::action::capture)
        return wrong_line("--size goes with --capture");
    // Reached only when every option was valid, so "--help --bogus" still exits with status 2.
    if (help || version) {
        // Help, when asked for, says more than the version.
        if (help)
            std::fputs(usage, stdout);
        else
            std::printf("tilequilt %s\n", TILEQUILT_VERSION);
        request.what = command_request::action::answered;
        return request;
    }
    // A failed change of folder, or no Pictures folder at all, is ignored, and the tool stays in
    // the folder it was started in.
    if (in_pictures) {
        const std::string folder = pictures_folder();
        std::error_code failed;
        if (!folder.empty())
            std::filesystem::current_path(folder, failed);
    }
    return request;
}
