// Vertex program of the line history: every earlier line of a view in one instanced draw. The
// lines lie in a ring of slots (one line each) in a raw buffer of vertex records; instance k draws
// the k-th oldest line, its vertices fetched from its slot. Each line stands DepthStep further back
// per line of age and is blended towards FadeColor by its age over the number of slots.
//
// Matrices as in the colour shader: the host's row-vector matrices uploaded transposed.

#pragma pack_matrix(column_major)

cbuffer HistoryBuffer : register(b0)
{
    matrix ProjMatrix;   // byte 0
    matrix ViewMatrix;   // byte 64
    matrix ModelMatrix;  // byte 128, the newest line's
    float4 FadeColor;    // byte 192
    uint Slots;          // byte 208
    uint Newest;         // slot of the newest line
    uint Behind;         // lines drawn: ages Behind .. 1
    uint LineVertices;   // vertices a slot holds
    uint FirstVertex;    // byte 224: first vertex of each line drawn
    float DepthStep;
    float2 Unused;
};

// Vertex records of seven floats: x, y, z, r, g, b, a. A typed buffer, not a raw one: vertex
// programs read raw buffers only from feature level 11_0, typed ones from 10_0.
Buffer<float> Lines : register(t0);

struct PixelInput
{
    float4 position : SV_POSITION;
    float4 color : COLOR;
};

PixelInput main(uint vertexId : SV_VertexID, uint instanceId : SV_InstanceID)
{
    const uint age = Behind - instanceId; // the oldest first
    const uint slot = (Newest + Slots - age) % Slots;
    const int first = (int)((slot * LineVertices + FirstVertex + vertexId) * 7);
    const float3 place = float3(Lines.Load(first), Lines.Load(first + 1), Lines.Load(first + 2));
    const float4 color = float4(Lines.Load(first + 3), Lines.Load(first + 4), Lines.Load(first + 5),
                                Lines.Load(first + 6));

    PixelInput output;
    float4 position = float4(place.x, place.y, place.z + DepthStep * age, 1.0f);
    position = mul(position, ModelMatrix);
    position = mul(position, ViewMatrix);
    output.position = mul(position, ProjMatrix);
    output.color = lerp(color, FadeColor, (float)age / (float)Slots);
    return output;
}
