// SHA-256 of bytes that arrive piece by piece, so that a file can be hashed as it is read
// without keeping it.
#pragma once

#include <cstddef>
#include <string>

class CSha256
{
public:
    CSha256();
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    void Update(const void* data, std::size_t size);
    // The digest of everything given so far as 64 lower-case hex digits ("" if the library
    // failed); the hash starts over afterwards.
    std::string FinishHex();

private:
    void Start();
    struct evp_md_ctx_st* m_pContext;
    bool m_bFailed = false;
};
