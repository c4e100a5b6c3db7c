// Makes the RTF writer's file fail for one test: a write after a number of bytes, or the close.
#pragma once
#include <cstdio>

#include "RtfWriter.h"

class RtfFileFailure {
public:
    // Writes beyond `bytesAllowed` bytes fail (after the bytes that still fit); `failClose` makes
    // the close report an error (the file is still closed).
    RtfFileFailure(size_t bytesAllowed, bool failClose) {
        budget_ = bytesAllowed;
        failClose_ = failClose;
        static const RtfFileCalls calls = {Write, Close};
        CRtfWriter::SetFileCalls(&calls);
    }
    ~RtfFileFailure() { CRtfWriter::SetFileCalls(nullptr); }
    RtfFileFailure(const RtfFileFailure&) = delete;
    RtfFileFailure& operator=(const RtfFileFailure&) = delete;

    static constexpr size_t kUnlimited = static_cast<size_t>(-1);

private:
    static size_t Write(const void* data, size_t size, size_t count, FILE* file) {
        size_t bytes = size * count;
        size_t fits = bytes < budget_ ? bytes : budget_;
        budget_ -= fits;
        size_t put = std::fwrite(data, 1, fits, file);
        return size ? put / size : 0;  // short of count once the budget is spent
    }
    static int Close(FILE* file) {
        int rc = std::fclose(file);
        return failClose_ ? EOF : rc;
    }
    static inline size_t budget_ = 0;
    static inline bool failClose_ = false;
};
