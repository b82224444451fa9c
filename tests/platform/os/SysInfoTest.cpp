/*
 * Tests the system queries. The temporary folder comes from TMPDIR when that names an existing
 * folder, resolved to its canonical form, and from /tmp otherwise. Further tests cover the running
 * test program's folder and file name, the computer and login names, and the version text and
 * number. The command-line arguments are checked by starting a separate probe program through
 * posix_spawn and capturing what it prints on a pipe.
 */
#include "platform/os/SysInfo.h"

#include "platform/os/Path.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>

// The process environment, handed unchanged to the probe program.
extern char** environ;

namespace {

using namespace os;

class TempFolderSetting : public ostest::TempFolderTest {};

TEST_F(TempFolderSetting, DefaultEndsWithSeparatorAndExists) {
    // With TMPDIR removed the default folder is used, and only its trailing slash and its
    // existence are checked.
    ostest::ScopedEnv noTmpDir("TMPDIR", std::nullopt);
    std::string temp = TempFolder();
    EXPECT_TRUE(temp.ends_with("/")) << temp;
    EXPECT_TRUE(DirectoryExists(temp)) << temp;
}

TEST_F(TempFolderSetting, TmpDirIsResolvedToItsLongForm) {
    std::filesystem::create_directory(Folder() + "real");
    std::filesystem::create_directory_symlink(Folder() + "real", Folder() + "link");
    // TMPDIR goes through a symbolic link and a ".." step, and the expected result has both
    // resolved to the real folder plus a trailing slash.
    ostest::ScopedEnv tmpDir("TMPDIR", Folder() + "link/../link");
    std::string expected = std::filesystem::canonical(Folder() + "real").string() + "/";
    EXPECT_EQ(TempFolder(), expected);
}

TEST_F(TempFolderSetting, MissingTmpDirFallsBackToTmp) {
    // A TMPDIR that does not exist is ignored in favour of /tmp. That path is canonicalised as
    // well, for systems where /tmp is itself a link.
    ostest::ScopedEnv tmpDir("TMPDIR", Folder() + "does-not-exist");
    EXPECT_EQ(TempFolder(), std::filesystem::canonical("/tmp").string() + "/");
}

TEST(SysInfo, ExecutableFolderHoldsTheRunningProgram) {
    std::string folder = ExecutableFolder();
    ASSERT_TRUE(folder.ends_with("/")) << folder;
    // The test binary must be named test_os and lie in the reported folder.
    EXPECT_EQ(ExecutableFileName(), folder + "test_os");
    EXPECT_TRUE(FileExists(ExecutableFileName()));
}

TEST(SysInfo, MachineAndUserNamesAreKnown) {
    EXPECT_FALSE(ComputerName().empty());
    EXPECT_FALSE(UserName().empty());
}

TEST(SysInfo, UserNameIsTheLoginNameNotTheEnvironment) {
    const passwd* entry = ::getpwuid(::geteuid());
    if (!entry) GTEST_SKIP() << "the user has no entry in the password database";
    std::string login = entry->pw_name;
    // Two guards on the same variable: the inner one is destroyed first and puts back the value
    // the outer one set, then the outer one restores the original.
    ostest::ScopedEnv user("USER", "someone-else");
    EXPECT_EQ(UserName(), login);
    ostest::ScopedEnv noUser("USER", std::nullopt);
    EXPECT_EQ(UserName(), login);
}

TEST(SysInfo, VersionTextNamesSystemNumbersAndMachine) {
    const std::string number = OSVersionNumber();
    EXPECT_TRUE(!number.empty() && std::isdigit(static_cast<unsigned char>(number[0])) &&
                number.find_first_not_of("0123456789.") == std::string::npos)
        << number;
    // The text must begin with "Linux", the version number and a space; nothing after that is
    // checked.
    EXPECT_EQ(OSVersionText().find("Linux " + number + " "), 0u) << OSVersionText();
}

// Starts the argument probe program with the arguments and returns what it printed.
std::string RunArgsProbe(std::vector<std::string> arguments) {
    // The probe is looked up next to the test program, and its own path goes first as argv[0]. An
    // empty argument list therefore prints nothing, because the probe reports only what follows
    // argv[0].
    std::string program = ExecutableFolder() + "os_args_probe";
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the pipe's write end and the read end is closed.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    // The parent has closed its own write end, so read returns 0 once the child exits and this
    // loop ends.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    ::close(pipeEnds[0]);
    if (spawned != 0) return "spawn failed";
    // The pipe is drained before the spawn result is checked. On a failed spawn no child is waited
    // for.
    int status = 0;
    ::waitpid(child, &status, 0);
    return output;
}

TEST(SysInfo, CommandLineArgumentsKeepEmptyAndSpacedArgumentsInOrder) {
    // An empty argument and one containing a space each come back as a single argument, in their
    // original order.
    EXPECT_EQ(RunArgsProbe({"first", "", "two words", "T"}), "[first]\n[]\n[two words]\n[T]\n");
    EXPECT_EQ(RunArgsProbe({}), "");
}

}  // namespace
