/*
 * Feeds bytes into one OpenSSL digest context, reused from hash to hash; the first library call
 * that fails sets a flag that drops later updates and empties the result.
 */
#include "platform/sha256.h"

#include <openssl/evp.h>

CSha256::CSha256() : m_pContext(EVP_MD_CTX_new())
{
    Start();
}

CSha256::~CSha256()
{
    EVP_MD_CTX_free(m_pContext);
}

void CSha256::Start()
{
    m_bFailed = m_pContext == nullptr || EVP_DigestInit_ex(m_pContext, EVP_sha256(), nullptr) != 1;
}

void CSha256::Update(const void* data, std::size_t size)
{
    if (!m_bFailed && size > 0 && EVP_DigestUpdate(m_pContext, data, size) != 1)
        m_bFailed = true;
}

std::string CSha256::FinishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool bOk = !m_bFailed && EVP_DigestFinal_ex(m_pContext, digest, &length) == 1;
    // Runs after a failure too, so an error does not carry over into the next hash.
    Start();
    if (!bOk)
        return std::string();
    static const char HEX[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i)
    {
        // High half first: byte 0xA7 gives "a7".
        hex += HEX[digest[i] >> 4];
        hex += HEX[digest[i] & 0x0F];
    }
    return hex;
}
