// The preview: a model drawn with three.js, lit by its own normals, which the
// user turns and zooms with the mouse (drag, wheel), touch (drag, pinch) and
// keys (arrows turn, + and - zoom, 0 shows all).
import {
  AmbientLight,
  BufferAttribute,
  BufferGeometry,
  DirectionalLight,
  DoubleSide,
  Group,
  Mesh,
  MeshLambertMaterial,
  PerspectiveCamera,
  Scene,
  Vector3,
  WebGLRenderer,
} from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';

export const kBackground = 0x20242c;
// As many triangles as the graphics card is given and draws in one frame.
const kTrianglesPerPart = 32768;

export class Preview {
  constructor(canvas) {
    this.canvas = canvas;
    // Kept after drawing, so that a screenshot shows what was drawn.
    this.renderer = new WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(window.devicePixelRatio || 1);
    // The clear colour, not the scene's background, which three.js clears
    // to before every drawing, even of one part over the others.
    this.renderer.setClearColor(kBackground);
    this.scene = new Scene();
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
    this.material = new MeshLambertMaterial({ color: 0xd9b45a, side: DoubleSide });
    this.model = null;
    this.pending = 0;
    this.drawnParts = 0;
    this.compileAhead();
    this.resize();
  }

  // Shows a model: its triangles go to the graphics card and are drawn a
  // part at a time, one part per frame, each over what the earlier parts
  // drew (the drawing buffer keeps its colours and depths between frames),
  // so that no frame waits for the whole of a large model.
  show(geometryData) {
    this.removeModel();
    const { positions, normals } = geometryData;
    const whole = new BufferGeometry();
    whole.setAttribute('position', new BufferAttribute(positions, 3));
    whole.computeBoundingSphere();
    this.sphere = whole.boundingSphere;
    this.model = new Group();
    const floats = 9 * kTrianglesPerPart;
    for (let at = 0; at < positions.length; at += floats) {
      const part = new BufferGeometry();
      part.setAttribute('position', new BufferAttribute(positions.subarray(at, at + floats), 3));
      if (normals) {
        part.setAttribute('normal', new BufferAttribute(normals.subarray(at, at + floats), 3));
      } else {
        part.computeVertexNormals();
      }
      const mesh = new Mesh(part, this.material);
      mesh.visible = false;
      this.model.add(mesh);
    }
    this.scene.add(this.model);
    this.drawnParts = 0;
    this.frame();
    // A model of one part is drawn at once; a larger one from the next
    // frame on, apart from the work of taking it in.
    if (this.model.children.length === 1) {
      this.drawNextPart();
    } else {
      this.pending = requestAnimationFrame(() => this.drawNextPart());
    }
  }

  // Draws the next part over the image of the earlier ones, and asks for a
  // frame to draw the one after it.
  drawNextPart() {
    const parts = this.model.children;
    const next = this.drawnParts;
    parts.forEach((part, k) => (part.visible = k === next));
    this.renderer.autoClear = next === 0;
    this.renderer.render(this.scene, this.camera);
    this.renderer.autoClear = true;
    this.drawnParts = next + 1;
    parts.forEach((part, k) => (part.visible = k < this.drawnParts));
    if (this.drawnParts < parts.length) {
      this.pending = requestAnimationFrame(() => this.drawNextPart());
    } else {
      this.pending = 0;
      this.canvas.dataset.drawn = 'all';
    }
  }

  removeModel() {
    cancelAnimationFrame(this.pending);
    this.pending = 0;
    delete this.canvas.dataset.drawn;
    if (this.model) {
      this.scene.remove(this.model);
      this.model.children.forEach((part) => part.geometry.dispose());
      this.model = null;
    }
  }

  // Puts the whole model in view.
  frame() {
    const sphere = this.model ? this.sphere : null;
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

  // Readies the shaders of a model's look now, when the browser has time,
  // rather than when the first model is drawn.
  compileAhead() {
    const triangle = new BufferGeometry();
    triangle.setAttribute('position', new BufferAttribute(new Float32Array(9), 3));
    triangle.setAttribute('normal', new BufferAttribute(new Float32Array(9), 3));
    const mesh = new Mesh(triangle, this.material);
    this.scene.add(mesh);
    this.renderer.compile(this.scene, this.camera);
    this.scene.remove(mesh);
    triangle.dispose();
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
