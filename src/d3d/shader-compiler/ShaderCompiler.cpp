// Build tool: compiles one HLSL source to the DXBC container the device takes, with the
// platform's own D3DCompile, so the library embeds exactly what a Direct3D runtime accepts.
//
//   ShaderCompiler <source.hlsl> <entry point> <target profile> <output file>
//
// Exit code 0 on success; otherwise the compiler's messages go to stderr and nothing is written.
#include <windows.h>
#include <d3dcompiler.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool ReadWholeFile(const char* path, std::string& contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteWholeFile(const char* path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    return out.good();
}

void PrintBlobText(ID3DBlob* blob)
{
    if (blob != nullptr && blob->GetBufferSize() > 0) {
        std::fwrite(blob->GetBufferPointer(), 1, blob->GetBufferSize(), stderr);
        std::fputc('\n', stderr);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: ShaderCompiler <source.hlsl> <entry point> <target profile> <output file>\n");
        return 2;
    }
    const char* sourcePath = argv[1];
    const char* entryPoint = argv[2];
    const char* target = argv[3];
    const char* outputPath = argv[4];

    std::string source;
    if (!ReadWholeFile(sourcePath, source)) {
        std::fprintf(stderr, "ShaderCompiler: cannot read %s\n", sourcePath);
        return 1;
    }

    ID3DBlob* code = nullptr;
    ID3DBlob* messages = nullptr;
    const HRESULT hr = D3DCompile(source.data(), source.size(), sourcePath, nullptr, nullptr, entryPoint, target,
                                  D3DCOMPILE_ENABLE_STRICTNESS, 0, &code, &messages);
    PrintBlobText(messages);
    if (messages != nullptr) {
        messages->Release();
    }
    if (FAILED(hr) || code == nullptr) {
        std::fprintf(stderr, "ShaderCompiler: D3DCompile of %s (%s, %s) failed: 0x%08lX\n", sourcePath, entryPoint,
                     target, static_cast<unsigned long>(hr));
        if (code != nullptr) {
            code->Release();
        }
        return 1;
    }

    const bool written = WriteWholeFile(outputPath, code->GetBufferPointer(), code->GetBufferSize());
    code->Release();
    if (!written) {
        std::fprintf(stderr, "ShaderCompiler: cannot write %s\n", outputPath);
        std::remove(outputPath);
        return 1;
    }
    return 0;
}
