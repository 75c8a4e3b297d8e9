// varnod's socket and a client's connection on real Unix sockets: where the
// socket is made and with which rights, what happens to one left behind,
// the peer's credentials, a client's commands cut as the driver cuts them,
// and the bound on what waits for a client.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "harness/Broker.h"
#include "varnod/Client.h"
#include "varnod/Listener.h"
#include "varnod/PeerCheck.h"

namespace {

using harness::TempDir;

int connectTo(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Waits with poll first, so a connection that never comes gives -1 after ms milliseconds instead
// of a test that hangs in accept. The caller closes the descriptor it gets.
int acceptWithin(varnod::Listener& listener, int ms) {
    pollfd p{listener.fd(), POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return -1;
    return listener.accept();
}

TEST(Listener, MakesItsFolderAndSocketWithTheRightsAskedAndRemovesItAtTheEnd) {
    TempDir dir;
    const std::string path = dir.path() + "/varno/varnod.sock";
    {
        // The folder does not exist yet, so bind has to make it as well. The listener lives only
        // in this block: its end must remove the socket, which is checked after the block.
        varnod::Listener listener = varnod::Listener::bind({path, "", 0600});
        struct stat folder {}, socket {};
        ASSERT_EQ(::stat((dir.path() + "/varno").c_str(), &folder), 0);
        // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a stray
        // one of those fails the test too.
        EXPECT_EQ(folder.st_mode & 07777, 0700u);
        ASSERT_EQ(::stat(path.c_str(), &socket), 0);
        EXPECT_TRUE(S_ISSOCK(socket.st_mode));
        EXPECT_EQ(socket.st_mode & 07777, 0600u);
        EXPECT_EQ(listener.owner().uid, ::geteuid());
        EXPECT_FALSE(listener.activated());

        const int client = connectTo(path);
        ASSERT_GE(client, 0);
        const int served = acceptWithin(listener, 5000);
        ASSERT_GE(served, 0);
        // The test is at both ends of the connection, so the credentials read from the served end
        // must be its own.
        const varnod::Peer peer = varnod::peerOf(served);
        EXPECT_EQ(peer.pid, ::getpid());
        EXPECT_EQ(peer.uid, ::geteuid());
        EXPECT_EQ(peer.gid, ::getegid());
        EXPECT_TRUE(varnod::refusal(peer, listener.owner()).empty());
        ::close(served);
        ::close(client);
    }
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "the socket stayed behind";
}

TEST(Listener, TheFolderAndSocketHaveTheirRightsWhateverTheUmask) {
    // A site PC's socket is its group's: the folder must let the group in
    // even when varnod is started under a strict umask.
    const group* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    struct Case {
        std::string group;
        mode_t socket;
        mode_t folder;
    };
    // With a group the folder is 0750: members may enter it but not add or remove sockets. The
    // socket needs 0660 since on Linux connecting takes write permission.
    const Case cases[] = {{"", 0600, 0700}, {own->gr_name, 0660, 0750}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.path() + "/varno/varnod.sock";
        // Under this umask a plain creation would lose the group's bits, 0660 becoming 0600 and
        // 0750 becoming 0700. The umask belongs to the whole process, so it is put back on both
        // ways out, before anything else is checked.
        const mode_t old = ::umask(077);
        try {
            varnod::Listener listener = varnod::Listener::bind({path, c.group, c.socket});
            ::umask(old);
            struct stat folder {}, socket {};
            ASSERT_EQ(::stat((dir.path() + "/varno").c_str(), &folder), 0);
            EXPECT_EQ(folder.st_mode & 07777, c.folder) << "group " << c.group;
            EXPECT_EQ(folder.st_gid, ::getegid());
            ASSERT_EQ(::stat(path.c_str(), &socket), 0);
            EXPECT_EQ(socket.st_mode & 07777, c.socket) << "group " << c.group;
        } catch (const std::exception& e) {
            ::umask(old);
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(Listener, ASocketLeftBehindIsReplacedOneInUseOrAFileIsNot) {
    TempDir dir;
    const std::string path = dir.path() + "/varnod.sock";
    {
        // A socket whose server has gone: bound, never listened on.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
    }
    // Must replace the stale socket, and stays alive to the end of the test so that the next bind
    // meets one in use.
    varnod::Listener first = varnod::Listener::bind({path, "", 0600});
    try {
        varnod::Listener::bind({path, "", 0600});
        ADD_FAILURE() << "a second listener took the socket of a running one";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("another varnod serves " + path), std::string::npos) << e.what();
    }
    const std::string file = dir.path() + "/plain";
    dir.write("plain", "");
    EXPECT_THROW(varnod::Listener::bind({file, "", 0600}), std::runtime_error);
    EXPECT_EQ(::access(file.c_str(), F_OK), 0) << "a file that is no socket was removed";
    // A name of 200 characters does not fit sun_path, 108 bytes on Linux. It must be refused, not
    // cut to another path.
    EXPECT_THROW(varnod::Listener::bind({dir.path() + "/" + std::string(200, 'x'), "", 0600}), std::runtime_error);
}

// A connected pair: varnod's end as a Client, the other as the test's.
struct Pair {
    // Both ends are non-blocking because one thread plays both sides: a read with nothing there or
    // a write to a full buffer must return. A constructor cannot use ASSERT, hence the abort.
    Pair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
        client = std::make_unique<varnod::Client>(1, fds[0], varnod::Peer{});
        peer = fds[1];
    }
    ~Pair() { ::close(peer); }
    // For short texts only, as the socket must take all the bytes in one send. MSG_NOSIGNAL turns
    // a closed peer into an error instead of a SIGPIPE that would end the test program.
    void write(const std::string& bytes) const {
        ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    std::unique_ptr<varnod::Client> client;
    int peer;
};

TEST(Client, CommandsAreCutAsTheDriverCutsThemWhateverTheWritesAre) {
    Pair pair;
    std::vector<std::string> commands, overlong;
    const auto take = [&] {
        return pair.client->receive([&](const std::string& t) { commands.push_back(t); },
                                    [&](const std::string& h) { overlong.push_back(h.substr(0, 8)); });
    };
    // No \x02 has come yet, so this is half a command and has to be kept. The line break inside it
    // is dropped when the command is put together.
    pair.write("{\"cmd\":\"getRTC\",\r\n");
    EXPECT_TRUE(take());
    EXPECT_TRUE(commands.empty());
    // Three \x02 but two commands: between the first two there is only a newline, which must not
    // be handed on as an empty command.
    pair.write("\"ch\":0}\x02\n\x02{\"cmd\":\"x\"}\x02");
    EXPECT_TRUE(take());
    EXPECT_EQ(commands, (std::vector<std::string>{"{\"cmd\":\"getRTC\",\"ch\":0}", "{\"cmd\":\"x\"}"}));
    // Past the driver's bound a command is given up once, the rest skipped.
    const std::string huge(protocol::kMaxCommandBytes + 10, 'a');
    std::size_t sent = 0;
    // The non-blocking send may take a part, or nothing when the buffer is full, so each round
    // lets the client read to make room.
    while (sent < huge.size()) {
        const ssize_t n = ::send(pair.peer, huge.data() + sent, huge.size() - sent, MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<std::size_t>(n);
        EXPECT_TRUE(take());
    }
    // The first \x02 ends the command being skipped; what follows it must be read as usual.
    pair.write("\x02{\"cmd\":\"y\"}\x02");
    // One receive need not read all that waits, so it is repeated until the third command is out.
    while (commands.size() < 3 && take()) {
    }
    EXPECT_EQ(overlong, std::vector<std::string>{"aaaaaaaa"});
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[2], "{\"cmd\":\"y\"}");
    // Its end: nothing more is read, and it says so.
    ::shutdown(pair.peer, SHUT_WR);
    EXPECT_TRUE(take());
    EXPECT_TRUE(pair.client->inputEnded());
    EXPECT_FALSE(pair.client->reading());
}

TEST(Client, MoreThanTheBoundWaitingIsRefusedAndWhatWaitsGoesOutWhenRead) {
    Pair pair;
    const std::string chunk(64 * 1024, 'm');
    std::size_t queued = 0;
    varnod::Client::Sent sent = varnod::Client::Sent::Ok;
    // The peer reads nothing: the socket's buffer fills, then the bound.
    for (int i = 0; i < 1000 && sent == varnod::Client::Sent::Ok; ++i) {
        sent = pair.client->send(chunk);
        if (sent == varnod::Client::Sent::Ok) queued += chunk.size();
    }
    EXPECT_EQ(sent, varnod::Client::Sent::OverBound);
    EXPECT_LE(pair.client->waiting(), varnod::Client::kOutputBound);
    // The refusal came no earlier than needed: one more chunk would have passed the bound.
    EXPECT_GT(pair.client->waiting() + chunk.size(), varnod::Client::kOutputBound);
    // Reading it all gets every byte queued, in order.
    std::size_t got = 0;
    char buffer[65536];
    while (got < queued) {
        pollfd p{pair.peer, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
        const ssize_t n = ::recv(pair.peer, buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        for (ssize_t i = 0; i < n; ++i) ASSERT_EQ(buffer[i], 'm');
        got += static_cast<std::size_t>(n);
        // Reading makes room in the socket, and flush moves more of the client's queue into it.
        // Without it the poll above would run out of time once the socket's buffer was empty.
        ASSERT_TRUE(pair.client->flush());
    }
    EXPECT_EQ(got, queued);
    EXPECT_EQ(pair.client->waiting(), 0u);
    // A peer that has gone makes the next send fail.
    ::close(pair.peer);
    // Pair's destructor closes peer again; with -1 that does nothing, while the old number might
    // by then belong to another descriptor.
    pair.peer = -1;
    EXPECT_EQ(pair.client->send("x"), varnod::Client::Sent::Failed);
}

}  // namespace
