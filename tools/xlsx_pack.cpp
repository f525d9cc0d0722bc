// Build-time packer of the workbook template: zips every file below a folder (paths relative to
// it, forward slashes, no folder entries, deflate, fixed time stamps so builds are reproducible).
// Usage: xlsx_pack SOURCE_FOLDER OUTPUT_ZIP
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Always returns 1, so main can report an error and exit with a failing status in a single return
// statement.
static int fail(const std::string &message)
{
    std::fprintf(stderr, "xlsx_pack: %s\n", message.c_str());
    return 1;
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return fail("usage: xlsx_pack SOURCE_FOLDER OUTPUT_ZIP");
    const fs::path source = argv[1];
    const fs::path output = argv[2];

    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(source, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file())
            names.push_back(fs::relative(it->path(), source).generic_string());
    }
    if (ec)
        return fail("cannot list " + source.string() + ": " + ec.message());
    if (names.empty())
        return fail("no files in " + source.string());
    std::sort(names.begin(), names.end());

    // The contents must outlive zip_close, which is when libzip reads them.
    std::vector<std::string> contents;
    contents.reserve(names.size());
    for (const std::string &name : names) {
        std::ifstream in(source / name, std::ios::binary);
        if (!in)
            return fail("cannot read " + name);
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::create_directories(output.parent_path(), ec);
    // This run's own temporary name, renamed over the output when complete, so that two runs at
    // once never write into each other's file.
    const std::string tmp = output.string() + "." + std::to_string(getpid()) + ".part";
    int err = 0;
    zip_t *za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return fail("cannot create " + tmp);
    const time_t stamp = 1767225600; // 2026-01-01 00:00 UTC
    for (size_t k = 0; k < names.size(); ++k) {
        zip_source_t *src = zip_source_buffer(za, contents[k].data(), contents[k].size(), 0);
        const zip_int64_t index = src ? zip_file_add(za, names[k].c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            zip_discard(za);
            return fail("cannot add " + names[k]);
        }
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(za, zip_uint64_t(index), stamp, 0);
    }
    if (zip_close(za) != 0) {
        const std::string message = zip_strerror(za);
        zip_discard(za);
        return fail("cannot write " + tmp + ": " + message);
    }
    fs::rename(tmp, output, ec);
    if (ec) {
        const std::string message = ec.message();
        fs::remove(tmp, ec);
        return fail("cannot rename to " + output.string() + ": " + message);
    }
    return 0;
}
