#include "d3d/TavShader.h"

#include <cstring>
#include <span>

#include "d3d/ModuleResource.h"
#include "base/OndavixError.h"
#include "scene/MatrixMath.h"

namespace ondavix {

namespace {

constexpr const wchar_t* kShaderResourceType = L"SHADERS";
constexpr const wchar_t* kVertexProgramResource = L"VERTEXSHADERTAV";
constexpr const wchar_t* kPixelProgramResource = L"PIXELSHADERTAV";

} // namespace

TDXAbstractShader::~TDXAbstractShader()
{
    FreeShaders();
}

void TDXAbstractShader::Build(ID3D11Device* device)
{
    const HRESULT hr = InitShaders(device);
    if (FAILED(hr)) {
        throw OndavixError("Failed to initialize shader(s).", hr);
    }
}

HRESULT TDXAbstractShader::InitShaders(ID3D11Device* device)
{
    if (device == nullptr) {
        return E_POINTER;
    }
    // Both resources are looked up before anything is created: a missing program is reported
    // with the loader's own message.
    const std::span<const std::byte> vertexProgram =
        LoadModuleResource(OwnModule(), kVertexProgramResource, kShaderResourceType);
    const std::span<const std::byte> pixelProgram =
        LoadModuleResource(OwnModule(), kPixelProgramResource, kShaderResourceType);

    HRESULT hr = device->CreateVertexShader(vertexProgram.data(), vertexProgram.size(), nullptr, &FVS);
    if (FAILED(hr)) {
        return hr;
    }
    hr = device->CreatePixelShader(pixelProgram.data(), pixelProgram.size(), nullptr, &FPS);
    if (FAILED(hr)) {
        return hr;
    }
    hr = InitLayout();
    if (FAILED(hr)) {
        return hr;
    }
    if (FLayoutCount < 0 || static_cast<std::size_t>(FLayoutCount) > FLayoutArray.size()) {
        return E_INVALIDARG;
    }
    hr = device->CreateInputLayout(FLayoutArray.data(), static_cast<UINT>(FLayoutCount), vertexProgram.data(),
                                   vertexProgram.size(), &FInputLayout);
    if (FAILED(hr)) {
        return hr;
    }
    FDevice = device;
    return InitResources();
}

HRESULT TDXAbstractShader::FreeShaders()
{
    FInputLayout.Reset();
    FVS.Reset();
    FPS.Reset();
    // From the base destructor this reaches the base's FreeResources only: each subclass releases
    // its own resources in its own destructor.
    const HRESULT hr = FreeResources();
    FDevice.Reset();
    return hr;
}

HRESULT TDXAbstractShader::Activate(ID3D11DeviceContext* context)
{
    if (context == nullptr) {
        return S_OK;
    }
    context->IASetInputLayout(FInputLayout.Get());
    context->VSSetShader(FVS.Get(), nullptr, 0);
    context->PSSetShader(FPS.Get(), nullptr, 0);
    return S_OK;
}

HRESULT TDXAbstractShader::InitLayout()
{
    return E_NOTIMPL;
}

HRESULT TDXAbstractShader::InitResources()
{
    return S_OK;
}

HRESULT TDXAbstractShader::FreeResources()
{
    return S_OK;
}

TDXColorShader::~TDXColorShader()
{
    FreeResources();
}

HRESULT TDXColorShader::InitLayout()
{
    FLayoutArray[0] = {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    FLayoutArray[1] = {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT,
                       D3D11_INPUT_PER_VERTEX_DATA, 0};
    FLayoutCount = 2;
    return S_OK;
}

HRESULT TDXColorShader::InitResources()
{
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = kMatrixBufferSize;
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    desc.MiscFlags = 0;
    desc.StructureByteStride = 0;
    return FDevice->CreateBuffer(&desc, nullptr, &FConstantBuffer);
}

HRESULT TDXColorShader::FreeResources()
{
    FConstantBuffer.Reset();
    return S_OK;
}

HRESULT TDXColorShader::SetMatrices(ID3D11DeviceContext* context, const Matrix4& model, const Matrix4& view,
                                    const Matrix4& projection)
{
    if (context == nullptr || FConstantBuffer == nullptr) {
        return E_POINTER;
    }
    D3D11_MAPPED_SUBRESOURCE mapped{};
    const HRESULT hr = context->Map(FConstantBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
    if (FAILED(hr)) {
        return hr;
    }
    const Matrix4 uploads[3] = {Transposed(projection), Transposed(view), Transposed(model)};
    static_assert(sizeof(uploads) == kMatrixBufferSize, "three 4x4 float matrices fill the matrix buffer");
    std::memcpy(mapped.pData, uploads, sizeof(uploads));
    context->Unmap(FConstantBuffer.Get(), 0);

    ID3D11Buffer* buffers[] = {FConstantBuffer.Get()};
    context->VSSetConstantBuffers(0, 1, buffers);
    return hr;
}

} // namespace ondavix
