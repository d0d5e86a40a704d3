#version 440

layout(location = 0) in vec4 tint;
layout(location = 1) in vec2 backdropCoord;

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    mat4 backdropFromVertex;
    float qt_Opacity;
};

layout(binding = 1) uniform sampler2D backdrop;

void main() {
    // Both premultiplied: the tint over the backdrop, as blending would have made it.
    fragColor = (tint + (1.0 - tint.a) * texture(backdrop, backdropCoord)) * qt_Opacity;
}
