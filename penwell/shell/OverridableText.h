// A text that the build sets and a test may replace for a while; read and set from any thread.
#pragma once
#include <mutex>
#include <string>

class OverridableText {
public:
    explicit OverridableText(const wchar_t* buildValue) : build_(buildValue) {}
    // The test's value while one is set, else the build's.
    std::wstring Get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return override_.empty() ? std::wstring(build_) : override_;
    }
    // An empty value restores the build's.
    void Set(const std::wstring& value) {
        std::lock_guard<std::mutex> lock(mutex_);
        override_ = value;
    }

private:
    mutable std::mutex mutex_;
    const wchar_t* build_;
    std::wstring override_;
};
