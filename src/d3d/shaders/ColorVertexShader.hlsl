// Vertex program of the colour shader: moves each position through the model, view and
// projection matrices and passes the vertex colour on.
//
// The host holds its matrices row by row for row vectors (p' = p * M) and uploads them
// transposed. With column-major packing each register of a matrix then holds one column of the
// host's matrix, so mul(p, M) below is exactly the host's p * M.

#pragma pack_matrix(column_major)

cbuffer MatrixBuffer : register(b0)
{
    matrix ProjMatrix;  // byte 0
    matrix ViewMatrix;  // byte 64
    matrix ModelMatrix; // byte 128
};

struct VertexInput
{
    float4 position : POSITION; // the vertex record carries x, y, z only
    float4 color : COLOR;
};

struct PixelInput
{
    float4 position : SV_POSITION;
    float4 color : COLOR;
};

PixelInput main(VertexInput input)
{
    PixelInput output;

    // The record has no w; whatever the input assembler fills in, a point has w = 1.
    float4 position = float4(input.position.xyz, 1.0f);

    position = mul(position, ModelMatrix);
    position = mul(position, ViewMatrix);
    output.position = mul(position, ProjMatrix);

    output.color = input.color;
    return output;
}
