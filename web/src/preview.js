// The preview: a model drawn with three.js, lit by its own normals, which the
// user turns and zooms with the mouse (drag, wheel), touch (drag, pinch) and
// keys (arrows turn, + and - zoom, 0 shows all).
import {
  AmbientLight,
  BufferAttribute,
  BufferGeometry,
  Color,
  DirectionalLight,
  DoubleSide,
  Mesh,
  MeshLambertMaterial,
  PerspectiveCamera,
  Scene,
  Vector3,
  WebGLRenderer,
} from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';

export const kBackground = 0x20242c;

export class Preview {
  constructor(canvas) {
    this.canvas = canvas;
    // Kept after drawing, so that a screenshot shows what was drawn.
    this.renderer = new WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(window.devicePixelRatio || 1);
    this.scene = new Scene();
    this.scene.background = new Color(kBackground);
    this.camera = new PerspectiveCamera(40, 1, 0.01, 1000);
    this.scene.add(new AmbientLight(0xffffff, 0.3));
    // The light comes from above and a little right of the viewer, wherever
    // they turn (it and its target move with the camera): in the first view
    // the top, the right and the front of a box get three clearly different
    // shades, none of them brighter than the model's colour.
    this.light = new DirectionalLight(0xffffff, 0.7);
    this.light.position.set(1, 3, 2);
    this.light.target.position.set(0, 0, 0);
    this.camera.add(this.light, this.light.target);
    this.scene.add(this.camera);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.addEventListener('change', () => this.draw());
    canvas.addEventListener('keydown', (event) => this.onKey(event));
    new ResizeObserver(() => this.resize()).observe(canvas);
    this.mesh = null;
    this.resize();
  }

  show(geometryData) {
    if (this.mesh) {
      this.scene.remove(this.mesh);
      this.mesh.geometry.dispose();
    }
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new BufferAttribute(geometryData.positions, 3));
    if (geometryData.normals) {
      geometry.setAttribute('normal', new BufferAttribute(geometryData.normals, 3));
    } else {
      geometry.computeVertexNormals();
    }
    geometry.computeBoundingSphere();
    this.mesh = new Mesh(geometry, new MeshLambertMaterial({ color: 0xd9b45a, side: DoubleSide }));
    this.scene.add(this.mesh);
    this.frame();
  }

  // Puts the whole model in view.
  frame() {
    const sphere = this.mesh ? this.mesh.geometry.boundingSphere : null;
    const radius =
      sphere && Number.isFinite(sphere.radius) && sphere.radius > 0 ? sphere.radius : 1;
    const center = sphere && Number.isFinite(sphere.radius) ? sphere.center : new Vector3();
    const distance = radius / Math.sin((this.camera.fov * Math.PI) / 360);
    this.camera.near = distance / 1000;
    this.camera.far = distance * 10;
    this.camera.position
      .copy(center)
      .add(new Vector3(0.6, 0.45, 1).normalize().multiplyScalar(distance));
    this.controls.target.copy(center);
    this.camera.updateProjectionMatrix();
    this.controls.update();
    this.draw();
  }

  onKey(event) {
    const step = Math.PI / 24;
    // OrbitControls' dollyOut brings the camera nearer, as the wheel turned
    // away from the user does.
    const actions = {
      ArrowLeft: () => this.controls.rotateLeft(step),
      ArrowRight: () => this.controls.rotateLeft(-step),
      ArrowUp: () => this.controls.rotateUp(step),
      ArrowDown: () => this.controls.rotateUp(-step),
      '+': () => this.controls.dollyOut(1.15),
      '=': () => this.controls.dollyOut(1.15),
      '-': () => this.controls.dollyIn(1.15),
      0: () => this.frame(),
    };
    const action = actions[event.key];
    if (action) {
      event.preventDefault();
      action();
      this.draw();
    }
  }

  resize() {
    const width = Math.max(1, this.canvas.clientWidth);
    const height = Math.max(1, this.canvas.clientHeight);
    this.renderer.setSize(width, height, false);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
    this.draw();
  }

  draw() {
    this.renderer.render(this.scene, this.camera);
  }
}
