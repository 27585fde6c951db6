#pragma once

namespace lumbra::test {

/// The Qt application object a test needs for windows or screens, with a command line of its
/// own (Qt keeps a reference to it for the object's whole life).
template <typename Application> class TestApplication {
public:
    TestApplication() = default;
    TestApplication(const TestApplication&) = delete;
    TestApplication& operator=(const TestApplication&) = delete;

private:
    int m_argc = 1;
    char m_name[17] = "lumbra_x11_tests";
    char* m_argv[2] = {m_name, nullptr};
    Application m_application{m_argc, m_argv};
};

} // namespace lumbra::test
