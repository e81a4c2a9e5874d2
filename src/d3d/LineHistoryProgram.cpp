#include "d3d/LineHistoryProgram.h"

#include <cstdint>
#include <cstring>
#include <span>

#include "d3d/ModuleResource.h"
#include "scene/MatrixMath.h"

namespace ondavix {
namespace {

// The program's constant buffer, byte for byte.
struct HistoryConstants {
    Matrix4 projection, view, model; // transposed
    float fadeColor[4];
    std::uint32_t slots, newest, behind, lineVertices;
    std::uint32_t firstVertex;
    float depthStep;
    float unused[2];
};
static_assert(sizeof(HistoryConstants) == 240, "the constant buffer's layout");

} // namespace

std::unique_ptr<LineHistoryProgram> LineHistoryProgram::Create(ID3D11Device* device) {
    if (device == nullptr) return nullptr;
    std::span<const std::byte> code;
    try {
        code = LoadModuleResource(OwnModule(), L"VERTEXSHADERHISTORY", L"SHADERS");
    } catch (...) {
        return nullptr;
    }
    auto program = std::make_unique<LineHistoryProgram>();
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = sizeof(HistoryConstants);
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    if (FAILED(device->CreateVertexShader(code.data(), code.size(), nullptr, &program->program_)) ||
        FAILED(device->CreateBuffer(&desc, nullptr, &program->constants_))) {
        return nullptr;
    }
    return program;
}

void LineHistoryProgram::Draw(ID3D11DeviceContext* context, ID3D11ShaderResourceView* ring,
                              const LineHistoryDraw& draw) {
    if (context == nullptr || ring == nullptr || draw.behind == 0 || draw.count == 0) return;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (FAILED(context->Map(constants_.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return;
    HistoryConstants constants{};
    constants.projection = Transposed(draw.projection);
    constants.view = Transposed(draw.view);
    constants.model = Transposed(draw.model);
    constants.fadeColor[0] = draw.fadeColor.r;
    constants.fadeColor[1] = draw.fadeColor.g;
    constants.fadeColor[2] = draw.fadeColor.b;
    constants.fadeColor[3] = draw.fadeColor.a;
    constants.slots = draw.slots;
    constants.newest = draw.newest;
    constants.behind = draw.behind;
    constants.lineVertices = draw.lineVertices;
    constants.firstVertex = draw.first;
    constants.depthStep = draw.depthStep;
    std::memcpy(mapped.pData, &constants, sizeof constants);
    context->Unmap(constants_.Get(), 0);

    // No vertex buffer: the program fetches its vertices itself.
    ID3D11Buffer* noBuffer = nullptr;
    const UINT zero = 0;
    context->IASetInputLayout(nullptr);
    context->IASetVertexBuffers(0, 1, &noBuffer, &zero, &zero);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP);
    context->VSSetShader(program_.Get(), nullptr, 0);
    ID3D11Buffer* buffers[] = {constants_.Get()};
    context->VSSetConstantBuffers(0, 1, buffers);
    context->VSSetShaderResources(0, 1, &ring);
    context->DrawInstanced(draw.count, draw.behind, 0, 0);
    ID3D11ShaderResourceView* noView = nullptr;
    context->VSSetShaderResources(0, 1, &noView);
}

} // namespace ondavix
