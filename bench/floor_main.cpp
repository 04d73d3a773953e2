// vexa_floor: the least a build of a project must do: read every source file
// whole and write an output file of the given size. The comparison with the
// GNU assembler reports vexa's time as a multiple of this.
//
// usage: vexa_floor OUTPUT SIZE SOURCE...
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: vexa_floor OUTPUT SIZE SOURCE...\n", stderr);
        return 2;
    }
    const size_t size = std::strtoul(argv[2], nullptr, 10);
    std::vector<unsigned char> out(size);
    size_t at = 0;
    std::vector<char> text;
    for (int i = 3; i < argc; ++i) {
        std::FILE* in = std::fopen(argv[i], "rb");
        if (!in) return 1;
        std::fseek(in, 0, SEEK_END);
        const long length = std::ftell(in);
        std::fseek(in, 0, SEEK_SET);
        text.resize(length > 0 ? static_cast<size_t>(length) : 0);
        const size_t got = std::fread(text.data(), 1, text.size(), in);
        std::fclose(in);
        // Touch what was read so that nothing is optimised away.
        for (size_t j = 0; j < got && size != 0; j += 64) out[at++ % size] ^= static_cast<unsigned char>(text[j]);
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) return 1;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok ? 0 : 1;
}
