#pragma once

#include <utility>

#include "platform/win32/WindowsApi.h"

namespace dovani::win32 {

// Owns one system resource and releases it exactly once. Releasing never disturbs the
// last-error code: a failing operation's code must survive the clean-up on its way out.
template <typename Traits>
class UniqueResource {
  public:
    using Value = typename Traits::Value;

    UniqueResource() = default;
    explicit UniqueResource(Value value) : value_(value) {}
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : value_(other.Release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ~UniqueResource() { Reset(); }

    Value Get() const noexcept { return value_; }
    bool Valid() const noexcept { return Traits::Valid(value_); }
    explicit operator bool() const noexcept { return Valid(); }

    // For functions that hand the resource back through an out-parameter.
    Value* Receive() noexcept {
        Reset();
        return &value_;
    }

    Value Release() noexcept { return std::exchange(value_, Traits::Invalid()); }

    void Reset(Value value = Traits::Invalid()) noexcept {
        if (Traits::Valid(value_)) {
            const DWORD lastError = ::GetLastError();
            Traits::Close(value_);
            ::SetLastError(lastError);
        }
        value_ = value;
    }

  private:
    Value value_ = Traits::Invalid();
};

struct KernelHandleTraits {
    using Value = HANDLE;
    static Value Invalid() noexcept { return nullptr; }
    static bool Valid(Value v) noexcept { return v != nullptr && v != INVALID_HANDLE_VALUE; }
    static void Close(Value v) noexcept { ::CloseHandle(v); }
};

struct FindHandleTraits {
    using Value = HANDLE;
    static Value Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool Valid(Value v) noexcept { return v != nullptr && v != INVALID_HANDLE_VALUE; }
    static void Close(Value v) noexcept { ::FindClose(v); }
};

struct RegKeyTraits {
    using Value = HKEY;
    static Value Invalid() noexcept { return nullptr; }
    static bool Valid(Value v) noexcept { return v != nullptr; }
    static void Close(Value v) noexcept { ::RegCloseKey(v); }
};

struct ServiceHandleTraits {
    using Value = SC_HANDLE;
    static Value Invalid() noexcept { return nullptr; }
    static bool Valid(Value v) noexcept { return v != nullptr; }
    static void Close(Value v) noexcept { ::CloseServiceHandle(v); }
};

// Memory the system allocated with LocalAlloc (CommandLineToArgvW, FormatMessageW).
template <typename T>
struct LocalMemoryTraits {
    using Value = T;
    static Value Invalid() noexcept { return nullptr; }
    static bool Valid(Value v) noexcept { return v != nullptr; }
    static void Close(Value v) noexcept { ::LocalFree(reinterpret_cast<HLOCAL>(v)); }
};

// Memory the shell allocated with the COM task allocator (item id lists).
template <typename T>
struct CoTaskMemoryTraits {
    using Value = T;
    static Value Invalid() noexcept { return nullptr; }
    static bool Valid(Value v) noexcept { return v != nullptr; }
    static void Close(Value v) noexcept { ::CoTaskMemFree(v); }
};

using UniqueHandle = UniqueResource<KernelHandleTraits>;
using FindHandle = UniqueResource<FindHandleTraits>;
using RegKey = UniqueResource<RegKeyTraits>;
using ServiceHandle = UniqueResource<ServiceHandleTraits>;
template <typename T>
using LocalMemory = UniqueResource<LocalMemoryTraits<T>>;
template <typename T>
using CoTaskMemory = UniqueResource<CoTaskMemoryTraits<T>>;

// Joins this thread to a single-threaded COM apartment for the guard's life (the shell's dialogs
// need one); leaves it again only when joining succeeded, as COM requires.
class ComApartment {
  public:
    ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }

  private:
    HRESULT result_;
};

}  // namespace dovani::win32
