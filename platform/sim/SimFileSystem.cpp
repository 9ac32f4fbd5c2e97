/*
 * Keeps an in-memory tree of drives, folders, files and junctions and answers the platform
 * file-system calls against it, storing failures as the last error on the shared SystemInfo. Each
 * drive owns a root Node and each Node owns its children. A path goes through ParsePath against
 * the current directory, then LocateParsed turns it into a Place holding the parent folder, the
 * entry and an error code. Every query and change starts from such a Place: followLast decides
 * whether a junction at the end is entered or treated as the entry itself, while junctions on the
 * way are always entered. Test helpers lay out the tree before the code under test runs, and
 * clock_ gives the time stamp of new entries and writes.
 */
#include "platform/sim/SimFileSystem.h"

#include <algorithm>
#include <cwctype>
#include <stdexcept>

#include "platform/ErrorCodes.h"

namespace dovani::sim {

namespace err = platform::err;

namespace {

using platform::attr::Archive;
using platform::attr::Directory;
using platform::attr::ReadOnly;
using platform::attr::ReparsePoint;

// Junctions that lead into each other end here instead of looping.
constexpr int kMaxJunctionDepth = 16;

// True when the last path part is a pattern; ShellDelete uses it to choose between deleting one
// entry and deleting the matching entries of its folder.
bool HasWildcard(const std::wstring& name) {
    return name.find_first_of(L"*?") != std::wstring::npos;
}

// Rebuilds an absolute path from the drive and the first count names: with drive C, names {Apps,
// Tool, a.exe} and count 2 it gives C:\Apps\Tool, and count 0 gives the root C:\.
std::wstring JoinPath(const ParsedPath& parsed, std::size_t count) {
    std::wstring path{parsed.drive, L':', L'\\'};
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) path += L'\\';
        path += parsed.names[i];
    }
    return path;
}

}  // namespace

// Searches the children linearly in creation order with SameName; the first match wins and nullptr
// means no such entry.
SimFileSystem::Node* SimFileSystem::Node::Child(const std::wstring& childName) const {
    for (const auto& child : children) {
        if (SameName(child->name, childName)) return child.get();
    }
    return nullptr;
}

// Appends, so listings keep creation order. The returned reference stays valid while the vector
// grows, because each Node lives on the heap behind its unique_ptr; only Detach ends its life.
SimFileSystem::Node& SimFileSystem::Node::AddChild(std::unique_ptr<Node> child) {
    children.push_back(std::move(child));
    return *children.back();
}

SimFileSystem::SimFileSystem(platform::SystemInfo& system) : system_(system) {}

// Stores the code as the last error and returns false, so failing paths read as return Fail(code).
bool SimFileSystem::Fail(std::uint32_t code) {
    system_.SetLastError(code);
    return false;
}

// An unparsable path yields only PathNotFound, with folder and node left null.
SimFileSystem::Place SimFileSystem::Locate(const std::wstring& path, bool followLast, int depth) {
    const auto parsed = ParsePath(path, currentDirectory_);
    if (!parsed) return Place{.error = err::PathNotFound};
    return LocateParsed(*parsed, followLast, depth);
}

SimFileSystem::Place SimFileSystem::LocateParsed(const ParsedPath& parsed, bool followLast,
                                                 int depth) {
    Place place;
    // A drive that was never added is a broken way and gives PathNotFound.
    const auto drive = drives_.find(parsed.drive);
    if (drive == drives_.end()) {
        place.error = err::PathNotFound;
        return place;
    }
    Node* current = drive->second.root.get();
    // A bare drive root resolves to the root itself with no parent folder; callers that remove,
    // move or replace an entry see the null folder and refuse with AccessDenied.
    if (parsed.names.empty()) {
        place.node = current;
        return place;
    }
    // Walks every name but the last and enters junctions on the way; a missing name, a file in the
    // middle or a junction that leads nowhere all give PathNotFound (3).
    for (std::size_t i = 0; i + 1 < parsed.names.size(); ++i) {
        Node* next = current->Child(parsed.names[i]);
        if (next && next->IsFolder()) next = FollowJunction(next, depth);
        if (!next || !next->IsFolder()) {
            place.error = err::PathNotFound;
            return place;
        }
        current = next;
    }
    place.folder = current;
    place.name = parsed.names.back();
    // Only the last name may be missing. Then node is null with FileNotFound (2), but folder and
    // name are still set, so creating calls can add the entry there.
    place.node = current->Child(place.name);
    if (!place.node) {
        place.error = err::FileNotFound;
    } else if (followLast && place.node->IsJunction()) {
        place.node = FollowJunction(place.node, depth);
        if (!place.node) place.error = err::PathNotFound;
    }
    return place;
}

// Non-junctions pass through unchanged. The target path is resolved from the start with depth+1,
// so junctions that lead to each other give up after kMaxJunctionDepth hops with nullptr, and a
// target that is a file also yields nullptr.
SimFileSystem::Node* SimFileSystem::FollowJunction(Node* node, int depth) {
    if (!node->IsJunction()) return node;
    if (depth >= kMaxJunctionDepth) return nullptr;
    const Place target = Locate(node->junctionTarget, true, depth + 1);
    return target.node && target.node->IsFolder() ? target.node : nullptr;
}

// Used by the layout helpers: it follows a final junction and throws instead of setting a last
// error, so a bad test setup stops at once.
SimFileSystem::Node& SimFileSystem::Require(const std::wstring& path) {
    const Place place = Locate(path, true);
    if (!place.node) throw std::invalid_argument("simulated PC: no such file or folder");
    return *place.node;
}

// Only CD-ROM drives refuse writes. An unparsable path gives false and an unknown drive gives
// true; each caller here has already located the path and failed there first.
bool SimFileSystem::Writable(const std::wstring& path) {
    const auto parsed = ParsePath(path, currentDirectory_);
    if (!parsed) return false;
    const auto drive = drives_.find(parsed->drive);
    return drive == drives_.end() || drive->second.type != platform::DriveType::CdRom;
}

// Returns zero when the entry may be overwritten or deleted, otherwise the error code. The checks
// run in order, so a read-only file that is also held open reports SharingViolation (32), and any
// folder, junctions included, reports AccessDenied (5).
std::uint32_t SimFileSystem::Replaceable(const Node& node) const {
    if (node.IsFolder()) return err::AccessDenied;
    if (node.heldOpen) return err::SharingViolation;
    if (node.attributes & ReadOnly) return err::AccessDenied;
    return err::Success;
}

// Hands back ownership of the child found by address; node must be a child of folder. Callers that
// drop the result destroy the entry together with its whole subtree.
std::unique_ptr<SimFileSystem::Node> SimFileSystem::Detach(Node& folder, const Node& node) {
    auto& children = folder.children;
    const auto it = std::find_if(children.begin(), children.end(),
                                 [&](const auto& child) { return child.get() == &node; });
    std::unique_ptr<Node> owned = std::move(*it);
    children.erase(it);
    return owned;
}

// --- laying out the PC -----------------------------------------------------------------------

void SimFileSystem::AddDrive(wchar_t letter, platform::DriveType type) {
    // The root keeps the letter as given in its name, while the map key is upper-cased as in
    // GetDriveType; adding a drive again replaces its whole tree.
    auto root = std::make_unique<Node>();
    root->name = std::wstring{letter, L':'};
    root->attributes = Directory;
    root->lastWrite = clock_;
    drives_[static_cast<wchar_t>(std::towupper(static_cast<wint_t>(letter)))] =
        Drive{type, std::move(root)};
}

// Creates every missing folder on the way and throws when CreateDirectories fails, for instance on
// a CD-ROM or when a file sits where a folder is needed.
void SimFileSystem::AddFolder(const std::wstring& path) {
    if (!CreateDirectories(path))
        throw std::invalid_argument("simulated PC: cannot lay out the folder");
}

void SimFileSystem::AddFile(const std::wstring& path, SimFileSpec file) {
    const auto parsed = ParsePath(path, currentDirectory_);
    if (!parsed || parsed->names.empty())
        throw std::invalid_argument("simulated PC: bad file path");
    // The parent folders are made first, so the lookup below always finds the parent folder and
    // place.folder is set.
    AddFolder(JoinPath(*parsed, parsed->names.size() - 1));
    // With followLast false, a junction at the path is seen as a folder and rejected below instead
    // of being written through.
    Place place = LocateParsed(*parsed, false, 0);
    if (place.node && place.node->IsFolder())
        throw std::invalid_argument("simulated PC: a folder is in the way");
    Node* node = place.node;
    if (!node) {
        node = &place.folder->AddChild(std::make_unique<Node>());
        node->name = place.name;
    }
    // An existing file is overwritten in place and keeps its position in the listing.
    node->contents = std::move(file.contents);
    node->version = file.version;
    // Directory and ReparsePoint are stripped, so a spec can never turn the entry into a folder or
    // junction: Directory|ReadOnly becomes ReadOnly.
    node->attributes = file.attributes & ~(Directory | ReparsePoint);
    // A spec without a time gets the current clock_.
    node->lastWrite = file.lastWrite.value_or(clock_);
    node->heldOpen = file.heldOpen;
}

void SimFileSystem::AddJunction(const std::wstring& path, const std::wstring& target) {
    const auto parsed = ParsePath(path, currentDirectory_);
    if (!parsed || parsed->names.empty())
        throw std::invalid_argument("simulated PC: bad junction path");
    AddFolder(JoinPath(*parsed, parsed->names.size() - 1));
    Place place = LocateParsed(*parsed, false, 0);
    // The junction's place must be free; unlike AddFile, nothing is overwritten.
    if (place.node) throw std::invalid_argument("simulated PC: the junction's name is taken");
    Node& node = place.folder->AddChild(std::make_unique<Node>());
    node.name = place.name;
    node.attributes = Directory | ReparsePoint;
    // The target is stored as given and only resolved when the junction is followed, so it may
    // name a folder that does not exist yet.
    node.junctionTarget = target;
    node.lastWrite = clock_;
}

void SimFileSystem::SetHeldOpen(const std::wstring& path, bool heldOpen) {
    // Follows a junction at the end, so the target entry changes.
    Require(path).heldOpen = heldOpen;
}

void SimFileSystem::SetVersion(const std::wstring& path,
                               std::optional<platform::FileVersion> version) {
    Require(path).version = version;
}

bool SimFileSystem::IsHeldOpen(const std::wstring& path) {
    const Place place = Locate(path, true);
    // A missing path reports false without setting a last error.
    return place.node && place.node->heldOpen;
}

std::optional<std::wstring> SimFileSystem::JunctionTarget(const std::wstring& path) {
    // With followLast false the junction itself is found rather than its target; any other entry
    // gives an empty result.
    const Place place = Locate(path, false);
    if (!place.node || !place.node->IsJunction()) return {};
    return place.node->junctionTarget;
}

// --- queries ---------------------------------------------------------------------------------

bool SimFileSystem::FileExists(const std::wstring& path) {
    // A folder, or a junction leading to one, gives false without touching the last error; only a
    // missing path sets it.
    const Place place = Locate(path, true);
    if (!place.node) return Fail(place.error);
    return !place.node->IsFolder();
}

bool SimFileSystem::DirectoryExists(const std::wstring& path) {
    // The last name is not followed, so a junction counts as a folder even when its target is
    // missing.
    const Place place = Locate(path, false);
    if (!place.node) return Fail(place.error);
    return place.node->IsFolder();
}

std::optional<std::uint32_t> SimFileSystem::Attributes(const std::wstring& path) {
    // Not followed, so a junction reports its own attributes, not its target's.
    const Place place = Locate(path, false);
    if (!place.node) {
        Fail(place.error);
        return {};
    }
    return place.node->attributes;
}

std::vector<std::wstring> SimFileSystem::List(const std::wstring& pattern) {
    auto parsed = ParsePath(pattern, currentDirectory_);
    if (!parsed || parsed->names.empty()) {
        Fail(err::PathNotFound);
        return {};
    }
    // The last part is the mask, matched by MatchesPattern against each child of the folder named
    // by the rest; that folder is entered even when it is a junction.
    const std::wstring mask = parsed->names.back();
    parsed->names.pop_back();
    const Place folder = LocateParsed(*parsed, true, 0);
    if (!folder.node || !folder.node->IsFolder()) {
        Fail(err::PathNotFound);
        return {};
    }
    std::vector<std::wstring> names;
    // Like the Win32 adapter, the listing leaves out a folder's "." and ".." entries.
    for (const auto& child : folder.node->children) {
        if (MatchesPattern(child->name, mask)) names.push_back(child->name);
    }
    // No match still returns an empty list but leaves FileNotFound (2) as the last error, which
    // tells an empty folder apart from a missing one (PathNotFound).
    if (names.empty()) Fail(err::FileNotFound);
    return names;
}

std::optional<std::string> SimFileSystem::ReadBytes(const std::wstring& path) {
    const Place place = Locate(path, true);
    if (!place.node) {
        Fail(place.error);
        return {};
    }
    // Reading a folder is refused with AccessDenied, while a held-open file can still be read.
    if (place.node->IsFolder()) {
        Fail(err::AccessDenied);
        return {};
    }
    return place.node->contents;
}

std::optional<platform::FileTime> SimFileSystem::LastWriteTime(const std::wstring& path) {
    // Folders carry times too; only a missing path fails.
    const Place place = Locate(path, true);
    if (!place.node) {
        Fail(place.error);
        return {};
    }
    return place.node->lastWrite;
}

std::optional<std::uint64_t> SimFileSystem::FileSize(const std::wstring& path) {
    const Place place = Locate(path, true);
    if (!place.node || place.node->IsFolder()) {
        Fail(place.node ? err::AccessDenied : place.error);
        return {};
    }
    return place.node->contents.size();
}

std::optional<platform::FileVersion> SimFileSystem::VersionResource(const std::wstring& path) {
    const Place place = Locate(path, true);
    if (!place.node) {
        Fail(place.error);
        return {};
    }
    // Folders, and files that were never given a version, report ResourceTypeNotFound (1813).
    if (place.node->IsFolder() || !place.node->version) {
        Fail(err::ResourceTypeNotFound);
        return {};
    }
    return place.node->version;
}

platform::DriveType SimFileSystem::GetDriveType(const std::wstring& root) {
    // Only the first two characters count: "c:", "C:\" and "C:\x" all name drive C, and anything
    // without a colon second is NoRootDir.
    if (root.size() < 2 || root[1] != L':') return platform::DriveType::NoRootDir;
    const auto drive =
        drives_.find(static_cast<wchar_t>(std::towupper(static_cast<wint_t>(root[0]))));
    return drive == drives_.end() ? platform::DriveType::NoRootDir : drive->second.type;
}

// --- changes ---------------------------------------------------------------------------------

bool SimFileSystem::SetAttributes(const std::wstring& path, std::uint32_t attributes) {
    // With followLast false, a junction's own attributes change.
    const Place place = Locate(path, false);
    if (!place.node) return Fail(place.error);
    // The Directory and ReparsePoint bits come from the entry, never from the argument, so no call
    // turns a file into a folder or strips a junction: a plain file set to Directory|ReadOnly ends
    // with ReadOnly only.
    const std::uint32_t kept = place.node->attributes & (Directory | ReparsePoint);
    place.node->attributes = (attributes & ~(Directory | ReparsePoint)) | kept;
    return true;
}

bool SimFileSystem::DeleteFile(const std::wstring& path) {
    // A junction at the path is the entry itself and, being a folder, is refused by Replaceable.
    const Place place = Locate(path, false);
    if (!place.node) return Fail(place.error);
    // A drive root has no parent folder and can never be deleted.
    if (!place.folder) return Fail(err::AccessDenied);
    if (const auto code = Replaceable(*place.node)) return Fail(code);
    Detach(*place.folder, *place.node);
    return true;
}

bool SimFileSystem::RemoveDirectory(const std::wstring& path) {
    const Place place = Locate(path, false);
    if (!place.node) return Fail(place.error);
    if (!place.folder) return Fail(err::AccessDenied);
    // Files are refused with err::Directory. A junction is removed without looking at its target,
    // while an ordinary folder must be empty first (145).
    if (!place.node->IsFolder()) return Fail(err::Directory);
    if (!place.node->IsJunction() && !place.node->children.empty()) return Fail(err::DirNotEmpty);
    Detach(*place.folder, *place.node);
    return true;
}

bool SimFileSystem::CopyFile(const std::wstring& source, const std::wstring& dest,
                             bool failIfExists) {
    // The source follows a final junction and a folder source is refused. The destination is not
    // followed, so a junction there is a folder that Replaceable rejects.
    const Place from = Locate(source, true);
    if (!from.node) return Fail(from.error);
    if (from.node->IsFolder()) return Fail(err::AccessDenied);
    const Place to = Locate(dest, false);
    // No parent folder means either a broken way (its own error) or a drive root as destination
    // (AccessDenied).
    if (!to.folder) return Fail(to.node ? err::AccessDenied : to.error);
    if (!Writable(dest)) return Fail(err::AccessDenied);
    Node* target = to.node;
    if (target) {
        // Copying a file onto itself is a sharing violation, checked before failIfExists.
        if (target == from.node) return Fail(err::SharingViolation);
        if (failIfExists) return Fail(err::FileExists);
        if (const auto code = Replaceable(*target)) return Fail(code);
    } else {
        // A new destination is appended to its folder's entries.
        target = &to.folder->AddChild(std::make_unique<Node>());
        target->name = to.name;
    }
    // The copy takes the source's bytes, version, time stamp and attributes, read-only included,
    // adds Archive and is never held open.
    target->contents = from.node->contents;
    target->version = from.node->version;
    target->attributes = from.node->attributes | Archive;
    target->lastWrite = from.node->lastWrite;
    target->heldOpen = false;
    return true;
}

bool SimFileSystem::MoveFile(const std::wstring& source, const std::wstring& dest) {
    // The source is not followed, so moving a junction moves the link. A read-only file can be
    // moved; only a held-open one is refused.
    const Place from = Locate(source, false);
    if (!from.node) return Fail(from.error);
    if (!from.folder) return Fail(err::AccessDenied);
    if (from.node->heldOpen) return Fail(err::SharingViolation);
    const Place to = Locate(dest, false);
    if (!to.folder) return Fail(to.node ? err::AccessDenied : to.error);
    // Unlike CopyFile, an existing destination is never replaced.
    if (to.node) return Fail(err::AlreadyExists);
    if (!Writable(dest)) return Fail(err::AccessDenied);
    const auto fromPath = ParsePath(source, currentDirectory_);
    const auto toPath = ParsePath(dest, currentDirectory_);
    // Refuses to move a folder under itself: source C:\A and destination C:\A\B share the names of
    // the source and are longer, giving AccessDenied (5). Both parses succeeded in the Locate
    // calls above.
    const bool intoItself =
        fromPath->drive == toPath->drive && toPath->names.size() > fromPath->names.size() &&
        std::equal(fromPath->names.begin(), fromPath->names.end(), toPath->names.begin(),
                   [](const auto& a, const auto& b) { return SameName(a, b); });
    if (intoItself) return Fail(err::AccessDenied);
    // The node keeps its contents, children and attributes and only takes the new name. It goes to
    // the end of the destination folder's entries, so even a rename in place moves it last in
    // listings.
    auto owned = Detach(*from.folder, *from.node);
    owned->name = to.name;
    to.folder->AddChild(std::move(owned));
    return true;
}

// Reuses folders that exist, entering junctions, and creates the rest, so a path that already
// exists in full succeeds; folders made before a later failure stay in place.
bool SimFileSystem::CreateDirectories(const std::wstring& path) {
    const auto parsed = ParsePath(path, currentDirectory_);
    if (!parsed) return Fail(err::PathNotFound);
    const auto drive = drives_.find(parsed->drive);
    if (drive == drives_.end()) return Fail(err::PathNotFound);
    Node* current = drive->second.root.get();
    for (std::size_t i = 0; i < parsed->names.size(); ++i) {
        Node* next = current->Child(parsed->names[i]);
        if (next && !next->IsFolder()) {
            // A file in the way gives AlreadyExists (183) as the last name and PathNotFound (3)
            // earlier: in C:\a\b, a file at a gives 3 and a file at b gives 183.
            return Fail(i + 1 == parsed->names.size() ? err::AlreadyExists : err::PathNotFound);
        }
        if (next) {
            next = FollowJunction(next, 0);
            if (!next) return Fail(err::PathNotFound);
        } else {
            // CD-ROM drives only refuse new folders, so re-creating an existing path on one still
            // succeeds.
            if (drive->second.type == platform::DriveType::CdRom) return Fail(err::AccessDenied);
            next = &current->AddChild(std::make_unique<Node>());
            next->name = parsed->names[i];
            next->attributes = Directory;
            next->lastWrite = clock_;
        }
        current = next;
    }
    return true;
}

bool SimFileSystem::WriteBytes(const std::wstring& path, const std::string& bytes) {
    // With followLast false, writing at a junction or folder path fails in Replaceable with
    // AccessDenied instead of writing through.
    const Place place = Locate(path, false);
    if (!place.folder) return Fail(place.node ? err::AccessDenied : place.error);
    if (!Writable(path)) return Fail(err::AccessDenied);
    Node* node = place.node;
    if (node) {
        // Held-open (32) and read-only (5) files are refused; a new file is appended to its
        // folder.
        if (const auto code = Replaceable(*node)) return Fail(code);
    } else {
        node = &place.folder->AddChild(std::make_unique<Node>());
        node->name = place.name;
    }
    node->contents = bytes;
    node->version.reset();  // new bytes, no version resource unless a test gives one
    // Other attributes stay; Archive is added and the time becomes clock_.
    node->attributes |= Archive;
    node->lastWrite = clock_;
    return true;
}

bool SimFileSystem::SetLastWriteTime(const std::wstring& path, platform::FileTime time) {
    // Follows a final junction and works on folders too; only a held-open entry refuses.
    const Place place = Locate(path, true);
    if (!place.node) return Fail(place.error);
    if (place.node->heldOpen) return Fail(err::SharingViolation);
    place.node->lastWrite = time;
    return true;
}

// --- the shell's delete ----------------------------------------------------------------------

std::uint32_t SimFileSystem::DeleteTree(Node& folder, Node& node) {
    if (node.IsJunction()) {  // the link goes, not what it leads to
        Detach(folder, node);
        return err::Success;
    }
    if (!node.IsFolder()) {
        if (node.heldOpen) return err::SharingViolation;
        Detach(folder, node);  // the shell answers its own read-only question with yes
        return err::Success;
    }
    // A folder is emptied child by child. Errors do not stop the walk, and the first nonzero code
    // is kept.
    std::uint32_t first = err::Success;
    // Pointers are copied first because each Detach erases from node.children, which the loop
    // would still be walking.
    std::vector<Node*> children;
    for (const auto& child : node.children) children.push_back(child.get());
    for (Node* child : children) {
        const auto code = DeleteTree(node, *child);
        if (code && !first) first = code;
    }
    // The folder itself goes only when all its children went: a folder holding one held-open file
    // keeps both and returns SharingViolation (32).
    if (node.children.empty()) Detach(folder, node);
    return first;
}

// Deletes each child whose name matches the pattern, collecting them first because deleting erases
// from the same vector. No match counts as success (0), and the first error among the matches is
// returned while the rest are still deleted.
int SimFileSystem::ShellDeleteContents(const Place& folder, const std::wstring& pattern) {
    std::vector<Node*> matching;
    for (const auto& child : folder.node->children) {
        if (MatchesPattern(child->name, pattern)) matching.push_back(child.get());
    }
    std::uint32_t first = err::Success;
    for (Node* child : matching) {
        const auto code = DeleteTree(*folder.node, *child);
        if (code && !first) first = code;
    }
    return static_cast<int>(first);
}

int SimFileSystem::ShellDelete(const std::wstring& path) {
    // Every call is logged before any checks, failing ones included.
    shellDeleteLog_.push_back(path);
    auto parsed = ParsePath(path, currentDirectory_);
    std::uint32_t code = err::Success;
    if (!parsed) {
        code = err::PathNotFound;
    } else if (parsed->names.empty()) {
        code = err::AccessDenied;  // never a whole drive
    } else if (HasWildcard(parsed->names.back())) {
        const std::wstring pattern = parsed->names.back();
        parsed->names.pop_back();
        // The folder part is entered even through a junction, and only its matching children are
        // deleted.
        const Place folder = LocateParsed(*parsed, true, 0);
        code = folder.node && folder.node->IsFolder()
                   ? static_cast<std::uint32_t>(ShellDeleteContents(folder, pattern))
                   : err::PathNotFound;
    } else {
        // Not followed, so a junction path removes only the link. A found entry always has a
        // parent folder here, because names is not empty.
        const Place place = LocateParsed(*parsed, false, 0);
        code = place.node ? DeleteTree(*place.folder, *place.node) : place.error;
    }
    // The last error is touched only on failure; the same code is returned, zero on success.
    if (code) system_.SetLastError(code);
    return static_cast<int>(code);
}

bool SimFileSystem::SetCurrentDirectory(const std::wstring& path) {
    // Any failure, including a file at the path, reports PathNotFound. The stored directory comes
    // from FullPathName, so it carries each name's stored case.
    if (!DirectoryExists(path)) return Fail(err::PathNotFound);
    const auto full = FullPathName(path);
    currentDirectory_ = full;
    return true;
}

std::wstring SimFileSystem::FullPathName(const std::wstring& path) {
    auto parsed = ParsePath(path, currentDirectory_);
    if (!parsed) {
        Fail(err::PathNotFound);
        return {};
    }
    const auto drive = drives_.find(parsed->drive);
    if (drive == drives_.end()) {
        Fail(err::PathNotFound);
        return {};
    }
    Node* current = drive->second.root.get();
    // Each name is replaced by the entry's stored name, so "program files" becomes "Program
    // Files". A junction keeps its own name in the result while the walk continues in its target,
    // and a file in the middle leaves no folder, so the next name fails with FileNotFound (2).
    for (auto& name : parsed->names) {
        Node* next = current ? current->Child(name) : nullptr;
        if (!next) {
            Fail(err::FileNotFound);
            return {};
        }
        name = next->name;
        current = next->IsFolder() ? FollowJunction(next, 0) : nullptr;
    }
    return JoinPath(*parsed, parsed->names.size());
}

}  // namespace dovani::sim
