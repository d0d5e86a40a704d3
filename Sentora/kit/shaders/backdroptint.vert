#version 440

// A colour laid over the window's backdrop, opaque: where each vertex falls on the backdrop's
// picture comes from the same matrix that places it on screen, so scrolling needs no update.
layout(location = 0) in vec4 qt_VertexPosition;
layout(location = 1) in vec4 qt_VertexColor;

layout(location = 0) out vec4 tint;
layout(location = 1) out vec2 backdropCoord;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    mat4 backdropFromVertex;
    float qt_Opacity;
};

void main() {
    tint = qt_VertexColor;
    backdropCoord = (backdropFromVertex * qt_VertexPosition).xy;
    gl_Position = qt_Matrix * qt_VertexPosition;
}
