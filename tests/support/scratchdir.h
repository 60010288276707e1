/*
 * Makes a uniquely named directory under the system temporary folder, reachable through dir() and
 * operator/, and removes it with all its contents when the object ends. Copying is deleted, so
 * exactly one object owns and removes each directory.
 */
#pragma once
// A fresh folder of the test's own under the system's temporary folder, removed with the object.

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

class ScratchDir {
public:
    explicit ScratchDir(const std::string &prefix = "ql-test")
    {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        // Up to 16 random names are tried. create_directory returns false when the name already
        // exists, so a collision simply tries the next name.
        for (int attempt = 0; attempt < 16 && m_dir.empty(); ++attempt) {
            const auto candidate = base / (prefix + "-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate))
                m_dir = candidate;
        }
        if (m_dir.empty())
            throw std::runtime_error("no scratch folder could be created");
    }
    ~ScratchDir()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_dir, ec);
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    const std::filesystem::path &dir() const { return m_dir; }
    std::filesystem::path operator/(const std::string &name) const { return m_dir / name; }

private:
    std::filesystem::path m_dir;
};
