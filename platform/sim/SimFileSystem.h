#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/SystemInfo.h"
#include "platform/sim/SimNames.h"

namespace dovani::sim {

// What a test puts into a file it lays out.
struct SimFileSpec {
    std::string contents{};
    std::optional<platform::FileVersion> version{};
    std::uint32_t attributes = platform::attr::Archive;
    std::optional<platform::FileTime> lastWrite{};  // empty: the clock
    bool heldOpen = false;                          // a running program holds it open
};

// 2026-01-01 00:00 UTC.
inline constexpr platform::FileTime kDefaultClock = 134116992000000000ULL;

// Drives and folders in memory. Names keep the case they were created with and compare without
// it; folders list their entries in the order they were created. A file held open by a program
// can be read but not deleted, replaced or written (error 32); a read-only file cannot be deleted
// or replaced (error 5); a missing name gives 2, a missing folder on the way 3. A junction is a
// folder entry (directory + reparse point) that leads to another folder.
class SimFileSystem final : public platform::FileSystem {
  public:
    explicit SimFileSystem(platform::SystemInfo& system);

    // Laying out the PC.
    void AddDrive(wchar_t letter, platform::DriveType type);
    void AddFolder(const std::wstring& path);  // with its parents; the drive must exist
    void AddFile(const std::wstring& path, SimFileSpec file = {});
    void AddJunction(const std::wstring& path, const std::wstring& target);
    void SetHeldOpen(const std::wstring& path, bool heldOpen);
    void SetVersion(const std::wstring& path, std::optional<platform::FileVersion> version);
    // The time that writes and new files get.
    void SetClock(platform::FileTime now) { clock_ = now; }

    // What the installer did.
    bool IsHeldOpen(const std::wstring& path);
    std::optional<std::wstring> JunctionTarget(const std::wstring& path);
    // Every path handed to ShellDelete, in order.
    const std::vector<std::wstring>& ShellDeleteLog() const { return shellDeleteLog_; }

    bool FileExists(const std::wstring& path) override;
    bool DirectoryExists(const std::wstring& path) override;
    std::optional<std::uint32_t> Attributes(const std::wstring& path) override;
    bool SetAttributes(const std::wstring& path, std::uint32_t attributes) override;
    bool DeleteFile(const std::wstring& path) override;
    bool RemoveDirectory(const std::wstring& path) override;
    bool CopyFile(const std::wstring& source, const std::wstring& dest, bool failIfExists) override;
    bool MoveFile(const std::wstring& source, const std::wstring& dest) override;
    bool CreateDirectories(const std::wstring& path) override;
    int ShellDelete(const std::wstring& path) override;
    std::vector<std::wstring> List(const std::wstring& pattern) override;
    std::optional<std::string> ReadBytes(const std::wstring& path) override;
    bool WriteBytes(const std::wstring& path, const std::string& bytes) override;
    std::optional<platform::FileTime> LastWriteTime(const std::wstring& path) override;
    bool SetLastWriteTime(const std::wstring& path, platform::FileTime time) override;
    std::optional<std::uint64_t> FileSize(const std::wstring& path) override;
    std::optional<platform::FileVersion> VersionResource(const std::wstring& path) override;
    platform::DriveType GetDriveType(const std::wstring& root) override;
    std::wstring CurrentDirectory() override { return currentDirectory_; }
    bool SetCurrentDirectory(const std::wstring& path) override;
    // Gives each name the case it was created with (the simulated PC has no short names).
    std::wstring FullPathName(const std::wstring& path) override;

  private:
    struct Node {
        std::wstring name;
        std::uint32_t attributes = platform::attr::Archive;
        std::string contents;
        std::optional<platform::FileVersion> version;
        platform::FileTime lastWrite = 0;
        bool heldOpen = false;
        std::wstring junctionTarget;  // not empty: a junction
        std::vector<std::unique_ptr<Node>> children;

        bool IsFolder() const { return (attributes & platform::attr::Directory) != 0; }
        bool IsJunction() const { return !junctionTarget.empty(); }
        Node* Child(const std::wstring& childName) const;
        Node& AddChild(std::unique_ptr<Node> child);
    };
    struct Drive {
        platform::DriveType type = platform::DriveType::Fixed;
        std::unique_ptr<Node> root;
    };
    // Where a path leads: the folder that holds the entry, the entry itself (null when missing)
    // and the error code when the way there is broken.
    struct Place {
        Node* folder = nullptr;
        Node* node = nullptr;
        std::wstring name{};
        std::uint32_t error = 0;
    };

    Place Locate(const std::wstring& path, bool followLast, int depth = 0);
    Place LocateParsed(const ParsedPath& parsed, bool followLast, int depth);
    Node* FollowJunction(Node* node, int depth);
    Node& Require(const std::wstring& path);
    bool Fail(std::uint32_t code);
    bool Writable(const std::wstring& path);
    std::uint32_t Replaceable(const Node& node) const;
    std::unique_ptr<Node> Detach(Node& folder, const Node& node);
    std::uint32_t DeleteTree(Node& folder, Node& node);
    int ShellDeleteContents(const Place& folder, const std::wstring& pattern);

    platform::SystemInfo& system_;
    std::map<wchar_t, Drive> drives_;
    std::wstring currentDirectory_ = L"C:\\";
    platform::FileTime clock_ = kDefaultClock;
    std::vector<std::wstring> shellDeleteLog_;
};

}  // namespace dovani::sim
