// lumbra-set-output-edid OUTPUT FILE
//
// Puts the EDID blob in FILE (128 or 256 bytes) on the RandR output named OUTPUT of $DISPLAY, as the
// "EDID" property (INTEGER, format 8). The X11 test session uses it so that its simulated physical monitor
// reports a vendor, a model and a physical size the way a real panel does.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace lumbra {
namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

struct ConnectionDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

constexpr std::size_t kEdidBlockSize = 128;
constexpr std::size_t kMaxEdidBlocks = 2;

int fail(const std::string& message)
{
    std::fprintf(stderr, "lumbra-set-output-edid: %s\n", message.c_str());
    return 1;
}

std::optional<std::vector<std::uint8_t>> readBlob(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<xcb_randr_output_t> findOutput(xcb_connection_t* c, xcb_window_t root, const std::string& name)
{
    Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, root),
                                                     nullptr));
    if (!resources)
        return std::nullopt;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    for (int i = 0; i < count; ++i) {
        Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
        if (!info)
            continue;
        const auto* chars = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get()));
        const int length = xcb_randr_get_output_info_name_length(info.get());
        if (name == std::string(chars, static_cast<std::size_t>(length)))
            return outputs[i];
    }
    return std::nullopt;
}

bool check(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    return !error;
}

int run(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumbra-set-output-edid OUTPUT FILE\n");
        return 2;
    }
    const std::string outputName = argv[1];
    const auto blob = readBlob(argv[2]);
    if (!blob)
        return fail(std::string("cannot read ") + argv[2]);
    if (blob->empty() || blob->size() % kEdidBlockSize != 0 || blob->size() > kEdidBlockSize * kMaxEdidBlocks)
        return fail("an EDID is 128 or 256 bytes, " + std::string(argv[2]) + " has " +
                    std::to_string(blob->size()));

    int screenNumber = 0;
    Connection connection(xcb_connect(nullptr, &screenNumber));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c))
        return fail("cannot connect to the X server");

    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    // Output properties arrived with RandR 1.2.
    if (!version || (version->major_version == 1 && version->minor_version < 2))
        return fail("the X server lacks RandR 1.2");

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return fail("no such screen");
    const xcb_window_t root = screens.data->root;

    const auto output = findOutput(c, root, outputName);
    if (!output)
        return fail("no output named " + outputName);

    static constexpr char kEdidName[] = "EDID";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kEdidName - 1, kEdidName), nullptr));
    if (!atom)
        return fail("cannot intern the EDID atom");

    // A virtual server's output has no EDID property yet; declare it (not pending, no value range) so
    // clients that query the property's configuration find one, as they do on real hardware.
    xcb_generic_error_t* rawError = nullptr;
    Reply<xcb_randr_query_output_property_reply_t> existing(xcb_randr_query_output_property_reply(
        c, xcb_randr_query_output_property(c, *output, atom->atom), &rawError));
    Reply<xcb_generic_error_t> queryError(rawError);
    if (!existing &&
        !check(c, xcb_randr_configure_output_property_checked(c, *output, atom->atom, 0, 0, 0, nullptr)))
        return fail("cannot configure the EDID property of " + outputName);

    if (!check(c, xcb_randr_change_output_property_checked(
                      c, *output, atom->atom, XCB_ATOM_INTEGER, 8, XCB_PROP_MODE_REPLACE,
                      static_cast<std::uint32_t>(blob->size()), blob->data())))
        return fail("cannot set the EDID property of " + outputName);

    // Read it back: the change request has no reply of its own, and a silently ignored blob would make
    // every test that relies on it fail far from here.
    Reply<xcb_randr_get_output_property_reply_t> stored(xcb_randr_get_output_property_reply(
        c,
        xcb_randr_get_output_property(c, *output, atom->atom, XCB_ATOM_INTEGER, 0,
                                      static_cast<std::uint32_t>(blob->size() / 4), 0, 0),
        nullptr));
    if (!stored || stored->format != 8 ||
        xcb_randr_get_output_property_data_length(stored.get()) != static_cast<int>(blob->size()) ||
        std::memcmp(xcb_randr_get_output_property_data(stored.get()), blob->data(), blob->size()) != 0)
        return fail("the EDID property of " + outputName + " did not keep the blob");
    return 0;
}

} // namespace
} // namespace lumbra

int main(int argc, char** argv)
{
    return lumbra::run(argc, argv);
}
