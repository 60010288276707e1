/*
 * Helpers for store tests. createDefaultStore turns writeDefaultStoreIfMissing into a gtest
 * AssertionResult and fails on an error or on a file that already existed. readBytes and
 * writeBytes move whole files as raw bytes. u32At and setU32At read and patch 32-bit fields stored
 * low byte first.
 */
#pragma once
// A scratch directory per test and raw file access, for the store tests.

#include "scratchdir.h"

#include "store/storeformat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Writes the default store where nothing exists yet.
inline ::testing::AssertionResult createDefaultStore(const std::filesystem::path &p)
{
    const auto written = ql::engine::store::writeDefaultStoreIfMissing(p);
    if (!written)
        return ::testing::AssertionFailure() << written.error();
    if (*written != ql::engine::files::CreateOutcome::Created)
        return ::testing::AssertionFailure() << p << " already exists";
    return ::testing::AssertionSuccess();
}

inline std::string readBytes(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path &p, const std::string &bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::uint32_t u32At(const std::string &b, std::size_t at)
{
    std::uint32_t v = 0;
    // Builds the value from the highest byte down. Bytes 01 02 03 04 at `at` give 0x04030201. at()
    // throws std::out_of_range when fewer than four bytes remain.
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | static_cast<unsigned char>(b.at(at + static_cast<std::size_t>(k)));
    return v;
}

inline void setU32At(std::string &b, std::size_t at, std::uint32_t v)
{
    // Writes the lowest byte first, the inverse of u32At: 0x04030201 becomes bytes 01 02 03 04.
    for (int k = 0; k < 4; ++k)
        b.at(at + static_cast<std::size_t>(k)) = static_cast<char>((v >> (8 * k)) & 0xFF);
}
