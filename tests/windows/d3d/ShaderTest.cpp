// The colour shader: where its programs come from, how it fails, and the bytes it uploads.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "ResultCodeText.h"
#include "TestWindow.h"
#include "d3d/ModuleResource.h"
#include "d3d/TavRenderer.h"
#include "d3d/TavShader.h"
#include "base/OndavixError.h"

namespace ondavix {
namespace {

using Microsoft::WRL::ComPtr;

// One device for the suite: creating a device is the slow part under Wine.
class ShaderOnDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The window comes first because the renderer is created on its handle; tear-down runs in
        // the opposite order.
        window_ = std::make_unique<test::TestWindow>(64, 64);
        renderer_ = std::make_unique<TDXRenderer>(window_->Handle(), 64, 64, 1);
    }

    static void TearDownTestSuite()
    {
        renderer_.reset();
        window_.reset();
    }

    static inline std::unique_ptr<test::TestWindow> window_;
    static inline std::unique_ptr<TDXRenderer> renderer_;
};

TEST(ShaderResources, BothProgramsAreCompiledContainersInThisModule)
{
    for (const wchar_t* name : {L"VERTEXSHADERTAV", L"PIXELSHADERTAV"}) {
        EXPECT_NE(FindResourceExW(OwnModule(), L"SHADERS", name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)), nullptr)
            << "not language neutral";
        const auto program = LoadModuleResource(OwnModule(), name, L"SHADERS");
        // The assertion ends the test on a short program, so the comparison below cannot read past
        // its end. DXBC is the tag at the start of a compiled Direct3D shader container.
        ASSERT_GE(program.size(), 32u);
        EXPECT_EQ(std::memcmp(program.data(), "DXBC", 4), 0);
    }
}

// Ondavix.dll sits in dist/<width>, this program in dist/<width>/tests.
std::wstring LibraryPath()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory(path, length);
    // The first cut drops the program's file name, the second its directory but keeps the
    // separator for the name appended below: dist/64/tests/t.exe becomes dist/64/tests, then
    // dist/64/.
    directory.resize(directory.find_last_of(L"\\/"));
    directory.resize(directory.find_last_of(L"\\/") + 1);
    return directory + L"Ondavix.dll";
}

// Compares the library's programs byte for byte with the copies in this test program, so the two
// cannot drift apart unnoticed.
TEST(ShaderResources, TheLibraryCarriesBothPrograms)
{
    const std::wstring path = LibraryPath();
    ASSERT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES)
        << "Ondavix.dll is not next to the tests";
    // Mapped for its resources alone: as a data file the library's entry point does not run and
    // its imports are not resolved.
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(library, nullptr);
    for (const wchar_t* name : {L"VERTEXSHADERTAV", L"PIXELSHADERTAV"}) {
        const auto program = LoadModuleResource(library, name, L"SHADERS");
        const auto own = LoadModuleResource(OwnModule(), name, L"SHADERS");
        ASSERT_EQ(program.size(), own.size());
        EXPECT_EQ(std::memcmp(program.data(), own.data(), own.size()), 0);
    }
    FreeLibrary(library);
}

TEST(ShaderResources, AMissingProgramIsReportedByName)
{
    // kernel32 carries no shader programs.
    try {
        // kernel32 is loaded in every Windows process, so the handle needs no load of its own and
        // must not be freed.
        LoadModuleResource(GetModuleHandleW(L"kernel32.dll"), L"VERTEXSHADERTAV", L"SHADERS");
        FAIL() << "resource found";
    } catch (const OndavixError& error) {
        EXPECT_NE(std::string(error.what()).find("VERTEXSHADERTAV"), std::string::npos) << error.what();
    }
}

// A record of more elements than the layout array holds.
class LayoutBeyondItsArrayShader : public TDXColorShader {
public:
    using TDXColorShader::TDXColorShader;

protected:
    // Raises the count one past kMaxLayoutElements, the smallest count that is too large. The
    // override itself returns S_OK, so the E_INVALIDARG expected in the case table has to come
    // from the code that uses the count.
    HRESULT InitLayout() override
    {
        TDXColorShader::InitLayout();
        FLayoutCount = static_cast<int>(kMaxLayoutElements) + 1;
        return S_OK;
    }
};

// A record without the colour the vertex program reads.
class LayoutWithoutColourShader : public TDXColorShader {
public:
    using TDXColorShader::TDXColorShader;

protected:
    // Cuts the record to its first element and reports success. The failure comes later, since
    // Direct3D refuses an input layout that lacks an element the vertex program's signature asks
    // for.
    HRESULT InitLayout() override
    {
        TDXColorShader::InitLayout();
        FLayoutCount = 1;
        return S_OK;
    }
};

// A constant buffer the device refuses (its size must be a multiple of 16 bytes); the device's
// answer is noted.
class RefusedResourcesShader : public TDXColorShader {
public:
    using TDXColorShader::TDXColorShader;
    // Static, so the case table can hold its address and the test can read it after creation has
    // thrown and no shader object is at hand. It starts as S_OK, so the test also fails if the
    // step that sets it is not reached.
    static inline HRESULT deviceAnswer = S_OK;

protected:
    HRESULT InitResources() override
    {
        D3D11_BUFFER_DESC desc{};
        // 20 lies between the valid sizes 16 and 32; the other fields are a usual dynamic constant
        // buffer, which leaves the size as the reason for refusal.
        desc.ByteWidth = 20;
        desc.Usage = D3D11_USAGE_DYNAMIC;
        desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        ComPtr<ID3D11Buffer> buffer;
        deviceAnswer = FDevice->CreateBuffer(&desc, nullptr, &buffer);
        return deviceAnswer;
    }
};

struct ShaderFailureCase {
    const char* name;
    // A plain function pointer lets each row name its own shader class, although the test body is
    // shared.
    void (*create)(ID3D11Device* device);
    bool withDevice;
    HRESULT code;                  // what the error carries, unless noted:
    const HRESULT* noted = nullptr; // the device's own answer, noted when it was asked
};

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the one from ShaderOnDevice.
class ShaderFailure : public ShaderOnDevice, public ::testing::WithParamInterface<ShaderFailureCase> {};

TEST_P(ShaderFailure, RaisesTheFixedMessageWithTheFailedStepsCode)
{
    const ShaderFailureCase& c = GetParam();
    try {
        c.create(c.withDevice ? renderer_->Device() : nullptr);
        FAIL() << "shader was created";
    } catch (const OndavixError& error) {
        EXPECT_STREQ(error.what(), "Failed to initialize shader(s).");
        if (c.noted != nullptr) {
            // If the device accepted the buffer there is no failure code to compare with, so the
            // test stops here and says so.
            ASSERT_TRUE(FAILED(*c.noted)) << "the device took it: " << test::ResultCodeText(*c.noted);
            EXPECT_EQ(test::ResultCodeText(error.ResultCode()), test::ResultCodeText(*c.noted));
        } else {
            EXPECT_EQ(test::ResultCodeText(error.ResultCode()), test::ResultCodeText(c.code));
        }
    }
}

// Gives each instance the one signature the case table stores. The created shader is dropped, as
// the cases are about the exception.
template <class Shader>
void CreateShader(ID3D11Device* device)
{
    TDXAbstractShader::Create<Shader>(device);
}

// The ResourcesRefused row passes an address because the device's answer does not exist yet when
// the table is built. Its S_OK is a filler: code is not compared when noted is set.
INSTANTIATE_TEST_SUITE_P(
    Steps, ShaderFailure,
    ::testing::Values(ShaderFailureCase{"BaseClassAlone", CreateShader<TDXAbstractShader>, true, E_NOTIMPL},
                      ShaderFailureCase{"NoDevice", CreateShader<TDXColorShader>, false, E_POINTER},
                      ShaderFailureCase{"LayoutBeyondItsArray", CreateShader<LayoutBeyondItsArrayShader>, true,
                                        E_INVALIDARG},
                      ShaderFailureCase{"LayoutWithoutColour", CreateShader<LayoutWithoutColourShader>, true,
                                        E_INVALIDARG},
                      ShaderFailureCase{"ResourcesRefused", CreateShader<RefusedResourcesShader>, true, S_OK,
                                        &RefusedResourcesShader::deviceAnswer}),
    [](const ::testing::TestParamInfo<ShaderFailureCase>& info) { return std::string(info.param.name); });

TEST_F(ShaderOnDevice, ColorShaderBindsEverythingOnActivate)
{
    auto shader = TDXAbstractShader::Create<TDXColorShader>(renderer_->Device());
    ASSERT_NE(shader->InputLayout(), nullptr);
    ASSERT_NE(shader->ConstantBuffer(), nullptr);
    ID3D11DeviceContext* context = renderer_->DeviceContext();
    // Removes whatever the renderer had bound, so the objects found below can only come from
    // Activate. The context is shared by the suite and its render target and viewport are not
    // bound again here, so a test that draws must set them itself.
    context->ClearState();
    EXPECT_EQ(shader->Activate(context), S_OK);

    ComPtr<ID3D11InputLayout> layout;
    context->IAGetInputLayout(&layout);
    ComPtr<ID3D11VertexShader> vertexShader;
    context->VSGetShader(&vertexShader, nullptr, nullptr);
    ComPtr<ID3D11PixelShader> pixelShader;
    context->PSGetShader(&pixelShader, nullptr, nullptr);
    EXPECT_EQ(layout.Get(), shader->InputLayout());
    EXPECT_EQ(vertexShader.Get(), shader->VertexShader());
    EXPECT_EQ(pixelShader.Get(), shader->PixelShader());
}

// The 48 floats of the matrix buffer, copied out through a staging buffer.
std::array<float, 48> ReadMatrixBuffer(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Buffer* buffer)
{
    D3D11_BUFFER_DESC desc{};
    // CopyResource needs source and destination of equal size, hence the shader's own constant.
    desc.ByteWidth = TDXColorShader::kMatrixBufferSize;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Buffer> staging;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and do
    // not compile in a function that returns one.
    EXPECT_HRESULT_SUCCEEDED(device->CreateBuffer(&desc, nullptr, &staging));
    context->CopyResource(staging.Get(), buffer);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Zeroed, so a failed map hands back defined values, next to the failure recorded below.
    std::array<float, 48> floats{};
    if (SUCCEEDED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) {
        std::memcpy(floats.data(), mapped.pData, sizeof(floats));
        context->Unmap(staging.Get(), 0);
    } else {
        ADD_FAILURE() << "staging buffer could not be mapped";
    }
    return floats;
}

// The arguments go in as model, view, projection but lie in the buffer as projection, view, model,
// 16 floats each. The shader under test is the renderer's own.
TEST_F(ShaderOnDevice, UploadsTheMatricesTransposedAndBindsTheBuffer)
{
    TDXColorShader* shader = renderer_->Shader();
    ID3D11DeviceContext* context = renderer_->DeviceContext();

    // Projection and view with sixteen distinct entries show the transposition; the model is the
    // translation by 5 along x.
    Matrix4 projection{};
    Matrix4 view{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The digits name the place: row 0, column 1 is 12 and row 1, column 0 is 21. A
            // transposed upload therefore starts 11, 21, an untransposed one 11, 12. The view is
            // the negative, so exchanging it with the projection shows in the sign.
            projection.m[row][column] = static_cast<float>(10 * (row + 1) + (column + 1));
            view.m[row][column] = -projection.m[row][column];
        }
    }
    // The translation sits in the last row, as for row vectors; transposed, the 5 moves to index 3
    // of the model, which is float 35 of the buffer.
    const Matrix4 model{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 1}}};

    // Slot 0 is emptied first, so a buffer bound by an earlier call cannot pass for the one
    // SetMatrices has to bind.
    ID3D11Buffer* none[] = {nullptr};
    context->VSSetConstantBuffers(0, 1, none);
    ASSERT_EQ(shader->SetMatrices(context, model, view, projection), S_OK);

    ComPtr<ID3D11Buffer> bound;
    context->VSGetConstantBuffers(0, 1, &bound);
    EXPECT_EQ(bound.Get(), shader->ConstantBuffer());

    const std::array<float, 48> uploaded = ReadMatrixBuffer(renderer_->Device(), context, shader->ConstantBuffer());
    const std::array<float, 16> expectedProjection{11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43, 14, 24, 34, 44};
    const std::array<float, 16> expectedModel{1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // One index walks all three matrices; the values are small whole numbers that a float holds
    // exactly, so plain equality is enough.
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(::testing::Message() << "float " << i);
        EXPECT_EQ(uploaded[i], expectedProjection[i]);             // byte 0
        EXPECT_EQ(uploaded[16 + i], -expectedProjection[i]);       // byte 64
        EXPECT_EQ(uploaded[32 + i], expectedModel[i]);             // byte 128
    }
}

} // namespace
} // namespace ondavix
