// Keys and signatures made by the real minisign tool, in a throw-away folder.
#pragma once

#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zeyo::test {

// Owns a folder made by mkdtemp, holding an unencrypted key pair (-W, so signing asks no password)
// and any signed files. The destructor deletes the folder with everything in it. All file work
// goes through run, read and write relative to that folder.
class MinisignKeys {
 public:
  MinisignKeys() {
    char tmpl[] = "/tmp/zeyo-minisign-XXXXXX";
    dir_ = mkdtemp(tmpl);
    ok_ = run("minisign -G -W -p k.pub -s k.sec");
  }
  ~MinisignKeys() { std::filesystem::remove_all(dir_); }

  bool ok() const { return ok_; }
  // Base64 of the two-line public-key file, as the build option holds it.
  std::string public_key() const { return base64(read("k.pub")); }
  // Base64 of the signature file of `data`; `legacy` makes a signature over the data itself, not its hash.
  std::string sign(const std::vector<unsigned char>& data, bool legacy = false,
                   const std::string& comment = "zeyo test") const {
    write("f.bin", data);
    // Removes the previous signature first, so a failed signing run cannot leave an old .minisig
    // behind to be read as the new one.
    std::filesystem::remove(dir_ / "f.bin.minisig");
    // The trusted comment is put in single quotes for the shell; it must contain no single quote
    // of its own.
    if (!run(std::string("minisign -S -s k.sec -m f.bin") + (legacy ? " -l" : "") + " -t '" + comment + "'"))
      return {};
    return base64(read("f.bin.minisig"));
  }
  static std::string base64(const std::string& bytes) {
    // sodium_base64_encoded_len counts the terminating NUL that sodium_bin2base64 writes; the
    // resize below drops it from the string.
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
  }
  static std::string unbase64(const std::string& text) {
    // Decoded data is never longer than its base64 text, so the text's size is enough room; `len`
    // receives the real length.
    std::string out(text.size(), '\0');
    std::size_t len = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                      nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL);
    out.resize(len);
    return out;
  }

 private:
  bool run(const std::string& command) const {
    // Every command runs inside the key folder with stdin, stdout and stderr on /dev/null, so
    // minisign cannot wait for input; success means exit status 0.
    const std::string line = "cd '" + dir_.string() + "' && " + command + " </dev/null >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
  }
  std::string read(const char* name) const {
    // Binary mode, so signature and key files come back byte for byte.
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void write(const char* name, const std::vector<unsigned char>& data) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  std::filesystem::path dir_;
  bool ok_ = false;
};

}  // namespace zeyo::test
