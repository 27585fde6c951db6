// An X client of the sway session's XWayland, which admits only the session's user: the tests,
// running as root, start this as that user. It shows a window of flat colour where it is told
// (override-redirect, so sway puts it exactly there), says "shown", then fills areas of it as
// told on standard input ("RRGGBB X Y W H" a line), saying "filled" after each, until input ends.
#include "ColourWindow.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::cerr << "usage: " << argv[0] << " X Y WIDTH HEIGHT RRGGBB\n";
        return 2;
    }
    const QRect geometry(std::stoi(argv[1]), std::stoi(argv[2]), std::stoi(argv[3]), std::stoi(argv[4]));
    const auto window = lumbra::test::ColourWindow::show(geometry, std::stoul(argv[5], nullptr, 16));
    if (!window) {
        std::cerr << "no X display\n";
        return 1;
    }
    std::cout << "shown" << std::endl;
    std::string colour;
    int x = 0, y = 0, width = 0, height = 0;
    while (std::cin >> colour >> x >> y >> width >> height) {
        window->fill(std::stoul(colour, nullptr, 16), QRect(x, y, width, height));
        std::cout << "filled" << std::endl;
    }
    return 0;
}
