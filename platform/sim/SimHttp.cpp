/*
 * Serves the simulated server's files to HEAD and GET calls. Answer logs each request with the
 * current time-outs, applies the offline switch and any fault, and sets status, time and length.
 * Get then streams the body in pieces to the progress callback and writes what arrived into the
 * file system.
 */
#include "platform/sim/SimHttp.h"

#include <algorithm>

namespace dovani::sim {

using platform::HttpGetResult;

SimHttpFile& SimHttp::Put(const std::wstring& url, std::string body,
                          platform::FileTime lastModified) {
    // Replaces any earlier file at the address and resets its fault settings; the returned
    // reference lets a test set them afterwards.
    SimHttpFile& file = server_[url];
    file = SimHttpFile{};
    file.body = std::move(body);
    file.lastModified = lastModified;
    return file;
}

SimHttpFile& SimHttp::At(const std::wstring& url) {
    // Throws std::out_of_range for an address that was never put.
    return server_.at(url);
}

void SimHttp::Remove(const std::wstring& url) {
    server_.erase(url);
}

std::vector<std::wstring> SimHttp::Urls(const std::wstring& method) const {
    std::vector<std::wstring> urls;
    for (const auto& request : requests_) {
        if (request.method == method) urls.push_back(request.url);
    }
    return urls;
}

SimHttp::Answered SimHttp::Answer(const std::wstring& method, const std::wstring& url,
                                  platform::HttpResponse& response) {
    // Logged before the offline check, so refused requests appear too.
    requests_.push_back({method, url, connectTimeout_, readTimeout_});
    response = {};
    if (offline_) return {};
    const auto found = server_.find(url);
    if (found == server_.end()) {
        response.status = 404;
        return {};
    }
    SimHttpFile& file = found->second;
    // faultCount limits the fault: with 2, the first two requests fail and the third is served.
    const bool faulty = file.fault != SimFault::None && file.faultCount > 0;
    if (faulty) --file.faultCount;
    const SimFault fault = faulty ? file.fault : SimFault::None;
    switch (fault) {
        case SimFault::Refused:
        case SimFault::TimedOut:
            return {};
        case SimFault::NotFound:
            response.status = 404;
            return {};
        case SimFault::ServerError:
            response.status = 500;
            return {};
        default:
            break;
    }
    response.status = 200;
    response.lastModified = file.lastModified;
    if (fault != SimFault::NoLength) {
        response.contentLength =
            method == L"HEAD" && file.headLength ? *file.headLength : file.body.size();
    }
    return {&file, fault == SimFault::DropInBody};
}

bool SimHttp::Head(const std::wstring& url, platform::HttpResponse& response) {
    return Answer(L"HEAD", url, response).file != nullptr;
}

HttpGetResult SimHttp::Get(const std::wstring& url, const std::wstring& path, std::uint64_t limit,
                           const platform::HttpProgress& progress,
                           platform::HttpResponse& response) {
    const auto [file, drops] = Answer(L"GET", url, response);
    if (file == nullptr) return HttpGetResult::Failed;
    // A declared length over the limit leaves an empty file and sends no body.
    if (response.contentLength && *response.contentLength > limit) {
        return files_.WriteBytes(path, {}) ? HttpGetResult::LongerThanLimit : HttpGetResult::Failed;
    }
    const std::uint64_t size = file->body.size();
    const std::uint64_t sent = drops ? std::min(file->dropAfter, size) : size;
    // At most limit+1 bytes are kept, so an overlong body is detected without storing it all: a
    // limit of 100 with a 300-byte NoLength body writes 101 bytes and reports LongerThanLimit.
    const std::uint64_t kept = std::min(sent, limit + 1);
    std::uint64_t received = 0;
    while (received < kept) {
        // A chunk of 0 counts as 1. The progress answer is taken before onChunk runs, and a cancel
        // writes the bytes received so far.
        received = std::min(kept, received + std::max<std::uint64_t>(file->chunk, 1));
        const bool goOn = !progress || progress(received);
        if (file->onChunk) file->onChunk(received);
        if (!goOn) {
            files_.WriteBytes(path, file->body.substr(0, received));
            return HttpGetResult::Cancelled;
        }
    }
    if (!files_.WriteBytes(path, file->body.substr(0, kept))) return HttpGetResult::Failed;
    if (sent > limit) return HttpGetResult::LongerThanLimit;
    if (drops) return HttpGetResult::Failed;
    return HttpGetResult::Done;
}

}  // namespace dovani::sim
