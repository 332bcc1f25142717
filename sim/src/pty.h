#pragma once
// The master side of a pseudo-terminal, linked into a folder under a COM name.
#include <filesystem>
#include <string>

namespace korva::sim {

class Pty {
public:
    // Opens a pty whose slave starts raw at `baud`, and links it as `link`.
    // Only a symbolic link is replaced, and one whose pty a running simulator
    // holds only with takeOver; otherwise it throws and leaves `link` alone.
    Pty(const std::filesystem::path& link, int baud, bool takeOver = false);
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int fd() const { return fd_; }
    const std::string& slaveName() const { return slaveName_; }
    const std::filesystem::path& link() const { return link_; }
    bool isOpen() const { return fd_ >= 0; }

    // The baud the line is set to, whoever set it last (on Linux the master's
    // line settings are the slave's); 0 when it cannot be read.
    int lineBaud() const;

    // Removes the link and closes the master: the slave side sees a hang-up.
    void close();

private:
    void placeLink(const std::filesystem::path& link, bool takeOver) const;

    int fd_ = -1;
    int claim_ = -1; // tells other simulators that the link is in use
    std::string slaveName_;
    std::filesystem::path link_;
};

} // namespace korva::sim
