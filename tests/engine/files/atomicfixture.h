/*
 * Gives each whole-file test a fresh scratch folder with target.ini named in it. Helpers count its
 * entries and read or write bytes in binary mode.
 */
#pragma once
// A scratch folder with a target file name in it, for the whole-file write tests.

#include "scratchdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class AtomicFile : public ::testing::Test {
protected:
    // Counts top-level entries only, to show no temporary file was left.
    std::size_t entries() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }

    // dir and path are built from scratch in declaration order, so scratch must stay first.
    ScratchDir scratch {"ql-files"};
    std::filesystem::path dir = scratch.dir();
    std::filesystem::path path = dir / "target.ini";
};

inline std::string readAll(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeAll(const std::filesystem::path &p, const std::string &bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}
