// Pixel program of the colour shader: the interpolated vertex colour, unchanged.

struct PixelInput
{
    float4 position : SV_POSITION;
    float4 color : COLOR;
};

float4 main(PixelInput input) : SV_TARGET
{
    return input.color;
}
