#pragma once

#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Vector3.h"
#include "platform/render/Ray.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// A view into the scene from its object's pose, looking along the object's forward axis. Screen
// space is in pixels from the bottom-left corner; viewport space runs 0..1 over the same area.
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees (perspective)
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in metres (orthographic)
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;  // cameras draw in increasing depth
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  int cullingMask = -1;

  Camera();
  ~Camera() override;
  void OnDestroy() override { destroyHookRun_ = true; }

  // The first enabled camera on an active object tagged "MainCamera"; none when there is none.
  static Camera* main();
  // Every enabled camera on an active object.
  static std::vector<Camera*> allCameras();

  // The size of the target it renders to: the window's, set by the backend; 1920 x 1080 headless.
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  void SetPixelSize(int width, int height);
  float aspect() const { return static_cast<float>(pixelWidth_) / static_cast<float>(pixelHeight_); }

  // x, y in pixels, z the distance in metres in front of the camera (negative behind it).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  // The point at the screen position whose z is the distance in front of the camera.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  // A ray from the near plane through the screen position (z ignored).
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;

  // For drawing: OpenGL eye space and clip space, as the matrix helpers define them.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

 private:
  // Half the view size at one metre (perspective) or in metres (orthographic), x and y.
  void HalfExtents(float& hx, float& hy) const;

  // Whether this camera is one the current world would find: alive, not past its destroy hook, on
  // an active object of that world.
  bool FoundInCurrentWorld() const;

  int pixelWidth_ = 1920;
  int pixelHeight_ = 1080;
  bool destroyHookRun_ = false;
};

}  // namespace engine
