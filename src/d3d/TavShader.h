#pragma once
// The shader that draws everything of a view: coloured lines whose vertices carry a position and
// a colour. TDXAbstractShader owns a vertex program, a pixel program and the input layout binding
// a vertex record to the vertex program; a subclass describes its record and owns any further
// resources. TDXColorShader is the one subclass, with the matrix buffer it fills in SetMatrices.
//
// Both programs come compiled from the resources "VERTEXSHADERTAV" and "PIXELSHADERTAV" (type
// "SHADERS") of the module this code is linked into.
#include <windows.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <array>
#include <cstddef>
#include <memory>

#include "scene/Matrix4.h"

namespace ondavix {

class TDXAbstractShader {
protected:
    // Only Create builds shaders, so that a shader exists only fully built.
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    static constexpr std::size_t kMaxLayoutElements = 101;

    // Builds a shader of class Shader on the device, or throws OndavixError:
    // "Failed to initialize shader(s)." carrying the HRESULT of the step that failed (creating a
    // program, the input layout or the subclass's resources; E_POINTER without a device,
    // E_NOTIMPL for a class that describes no record), or the resource loader's own message when
    // a program resource is missing. Whatever was created before is released.
    template <class Shader>
    static std::unique_ptr<Shader> Create(ID3D11Device* device)
    {
        auto shader = std::make_unique<Shader>(ConstructionKey{});
        shader->Build(device);
        return shader;
    }

    explicit TDXAbstractShader(ConstructionKey) {}
    virtual ~TDXAbstractShader();

    TDXAbstractShader(const TDXAbstractShader&) = delete;
    TDXAbstractShader& operator=(const TDXAbstractShader&) = delete;

    // Binds the input layout and both programs on the context.
    HRESULT Activate(ID3D11DeviceContext* context);

    ID3D11InputLayout* InputLayout() const { return FInputLayout.Get(); }
    ID3D11VertexShader* VertexShader() const { return FVS.Get(); }
    ID3D11PixelShader* PixelShader() const { return FPS.Get(); }

protected:
    // Fills FLayoutArray and FLayoutCount. The base describes no record.
    virtual HRESULT InitLayout();
    // Creates the subclass's resources; FDevice is set by then.
    virtual HRESULT InitResources();
    // Releases them.
    virtual HRESULT FreeResources();

    Microsoft::WRL::ComPtr<ID3D11Device> FDevice;
    Microsoft::WRL::ComPtr<ID3D11InputLayout> FInputLayout;
    Microsoft::WRL::ComPtr<ID3D11VertexShader> FVS;
    Microsoft::WRL::ComPtr<ID3D11PixelShader> FPS;
    std::array<D3D11_INPUT_ELEMENT_DESC, kMaxLayoutElements> FLayoutArray{};
    int FLayoutCount = 0;

private:
    void Build(ID3D11Device* device);
    HRESULT InitShaders(ID3D11Device* device);
    HRESULT FreeShaders();
};

class TDXColorShader : public TDXAbstractShader {
public:
    // Size of the matrix buffer: projection, view and model matrix, 64 bytes each.
    static constexpr UINT kMatrixBufferSize = 192;

    explicit TDXColorShader(ConstructionKey key) : TDXAbstractShader(key) {}
    ~TDXColorShader() override;

    // Uploads the three matrices transposed (projection at byte 0, view at 64, model at 128) and
    // binds the buffer to slot 0 of the vertex stage. Returns the result of mapping the buffer;
    // on failure nothing is written or bound.
    HRESULT SetMatrices(ID3D11DeviceContext* context, const Matrix4& model, const Matrix4& view,
                        const Matrix4& projection);

    ID3D11Buffer* ConstantBuffer() const { return FConstantBuffer.Get(); }

protected:
    HRESULT InitLayout() override;
    HRESULT InitResources() override;
    HRESULT FreeResources() override;

private:
    Microsoft::WRL::ComPtr<ID3D11Buffer> FConstantBuffer;
};

} // namespace ondavix
