// The preview: a model drawn with three.js, which the user turns, pans and
// zooms with the mouse (drag, right-drag or Shift+drag, wheel), touch (drag,
// two fingers, pinch) and keys (arrows turn, + and - zoom, 0 fits it, 1, 3
// and 7 look along the axes, 5 switches the camera). It shows the model in
// one of three looks (lit in its own colour, each triangle in the colour of
// its value, or a checker laid by its texture coordinates), a triangle seen
// from behind in a colour of its own in every look, and on demand its
// edges, a grid below it and the axes.
import {
  AmbientLight,
  AxesHelper,
  BufferAttribute,
  BufferGeometry,
  Color,
  DataTexture,
  DirectionalLight,
  DoubleSide,
  GridHelper,
  Group,
  LessEqualDepth,
  LineBasicMaterial,
  LineSegments,
  Mesh,
  MeshBasicMaterial,
  MeshLambertMaterial,
  NearestFilter,
  OrthographicCamera,
  PerspectiveCamera,
  RepeatWrapping,
  RGBAFormat,
  SRGBColorSpace,
  Scene,
  Vector3,
  WebGLRenderer,
  WireframeGeometry,
} from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';

import { kBackFaceColour, kEvidence, valueColour } from './value_colours.js';

export const kBackground = 0x20242c;
const kModelColour = 0xd9b45a;
// The triangles of other values than the one picked in the legend.
const kUnpickedColour = 0x454a53;
const kEdgeColour = 0x0b0c0f;
// The selected triangles, over their own colour.
const kSelectionColour = 0xffffff;
// As many triangles as the graphics card is given and draws in one frame.
const kTrianglesPerPart = 32768;
// Where the first view looks from, and the views along the axes.
const kFirstView = new Vector3(0.6, 0.45, 1).normalize();
const kViews = {
  front: new Vector3(0, 0, 1),
  side: new Vector3(1, 0, 0),
  // Straight down, but for a hair: the camera keeps its up along y.
  top: new Vector3(0, 1, 1e-4).normalize(),
};

// A checker in two shades of the model's colour, of 2 x 2 squares over the
// texture's unit square until its repeat is set by the model (see
// checkerRepeat).
function checkerTexture() {
  const light = new Color(kModelColour);
  const dark = new Color(0x5a4416);
  const texels = new Uint8Array(4 * 4);
  [light, dark, dark, light].forEach((colour, k) => {
    texels.set([colour.r * 255, colour.g * 255, colour.b * 255, 255], 4 * k);
  });
  const texture = new DataTexture(texels, 2, 2, RGBAFormat);
  texture.colorSpace = SRGBColorSpace;
  texture.wrapS = texture.wrapT = RepeatWrapping;
  texture.repeat.set(4, 4);
  texture.magFilter = texture.minFilter = NearestFilter;
  texture.needsUpdate = true;
  return texture;
}

// How often the checker repeats over the texture's unit square for a model
// with these texture coordinates (two per corner): so that a typical
// triangle (the median length of the triangles' sides in the texture, over
// up to 4,096 triangles) spans two squares along a side, whatever the size
// of the model's texture islands; 4 to 1,024 times.
function checkerRepeat(texCoords) {
  if (!texCoords || texCoords.length < 6) {
    return 4;
  }
  const triangles = texCoords.length / 6;
  const step = Math.max(1, Math.floor(triangles / 4096));
  const sides = [];
  for (let t = 0; t < triangles; t += step) {
    const at = 6 * t;
    for (const [a, b] of [
      [0, 2],
      [2, 4],
      [4, 0],
    ]) {
      const length = Math.hypot(
        texCoords[at + b] - texCoords[at + a],
        texCoords[at + b + 1] - texCoords[at + a + 1],
      );
      if (length > 0 && Number.isFinite(length)) {
        sides.push(length);
      }
    }
  }
  if (sides.length === 0) {
    return 4;
  }
  sides.sort((a, b) => a - b);
  const median = sides[Math.floor(sides.length / 2)];
  return Math.min(1024, Math.max(4, Math.round(1 / median)));
}

// A face material: drawn on both sides, a triangle seen from behind in the
// back faces' colour (as the screen shows it, whatever the look), and giving
// way to the edges drawn on it.
function faceMaterial(Kind, parameters) {
  const material = new Kind({
    ...parameters,
    side: DoubleSide,
    polygonOffset: true,
    polygonOffsetFactor: 1,
    polygonOffsetUnits: 1,
  });
  const back = [16, 8, 0].map((shift) => (((kBackFaceColour >> shift) & 255) / 255).toFixed(4));
  material.onBeforeCompile = (shader) => {
    shader.fragmentShader = shader.fragmentShader.replace(
      '#include <dithering_fragment>',
      '#include <dithering_fragment>\n' +
        `if (!gl_FrontFacing) gl_FragColor = vec4(${back.join(', ')}, 1.0);\n` +
        // Where a back face meets a front face on the outline, at the same
        // depth, the front face wins.
        'gl_FragDepth = gl_FragCoord.z + (gl_FrontFacing ? 0.0 : 2e-5);',
    );
  };
  material.customProgramCacheKey = () => 'back faces in their colour';
  return material;
}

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
    this.perspective = new PerspectiveCamera(40, 1, 0.01, 1000);
    this.orthographic = new OrthographicCamera(-1, 1, 1, -1, 0.01, 1000);
    this.camera = this.perspective;
    this.scene.add(new AmbientLight(0xffffff, 0.3));
    // The light comes from above and a little right of the viewer, wherever
    // they turn (it and its target move with the camera): in the first view
    // the top, the right and the front of a box get three clearly different
    // shades, none of them brighter than the model's colour.
    this.light = new DirectionalLight(0xffffff, 0.7);
    this.light.position.set(1, 3, 2);
    this.light.target.position.set(0, 0, 0);
    this.camera.add(this.light, this.light.target);
    this.scene.add(this.perspective, this.orthographic);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.addEventListener('change', () => this.draw());
    canvas.addEventListener('keydown', (event) => this.onKey(event));
    new ResizeObserver(() => this.resize()).observe(canvas);
    this.materials = {
      plain: faceMaterial(MeshLambertMaterial, { color: kModelColour }),
      values: faceMaterial(MeshBasicMaterial, { vertexColors: true }),
      texture: faceMaterial(MeshLambertMaterial, { map: checkerTexture() }),
    };
    this.edgeMaterial = new LineBasicMaterial({ color: kEdgeColour });
    // The selected triangles' edges, over the faces (which keep their
    // colours, a value's among them).
    this.selectionMaterial = new LineBasicMaterial({
      color: kSelectionColour,
      depthFunc: LessEqualDepth,
    });
    this.selection = null;
    this.throughMaterial = new MeshBasicMaterial({ side: DoubleSide, depthTest: false });
    this.through = null;
    this.look = 'plain';
    this.edges = false;
    this.picked = null;
    this.grid = null;
    this.axes = null;
    this.showGrid = true;
    this.showAxes = true;
    this.direction = kFirstView.clone();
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
    const { positions, normals, texCoords } = geometryData;
    this.data = geometryData;
    this.picked = null;
    const whole = new BufferGeometry();
    whole.setAttribute('position', new BufferAttribute(positions, 3));
    whole.computeBoundingSphere();
    this.sphere = whole.boundingSphere;
    this.model = new Group();
    const floats = 9 * kTrianglesPerPart;
    for (let at = 0; at < positions.length; at += floats) {
      const part = new BufferGeometry();
      const end = Math.min(at + floats, positions.length);
      part.setAttribute('position', new BufferAttribute(positions.subarray(at, end), 3));
      if (normals) {
        part.setAttribute('normal', new BufferAttribute(normals.subarray(at, end), 3));
      } else {
        part.computeVertexNormals();
      }
      if (texCoords) {
        part.setAttribute(
          'uv',
          new BufferAttribute(texCoords.subarray((at / 3) * 2, (end / 3) * 2), 2),
        );
      }
      part.userData.firstTriangle = at / 9;
      const piece = new Group();
      piece.add(new Mesh(part, this.lookMaterial()));
      piece.visible = false;
      this.model.add(piece);
    }
    const repeat = checkerRepeat(texCoords);
    this.materials.texture.map.repeat.set(repeat, repeat);
    this.painted = null;
    if (this.look === 'values' || this.look === 'evidence') {
      this.paintValues();
    }
    this.setEdges(this.edges, false);
    this.scene.add(this.model);
    this.placeGuides();
    this.drawnParts = 0;
    this.frame(false);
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
    this.showSelection([]);
    this.picked = null;
    this.showPicked();
    cancelAnimationFrame(this.pending);
    this.pending = 0;
    delete this.canvas.dataset.drawn;
    if (this.model) {
      this.scene.remove(this.model);
      for (const piece of this.model.children) {
        piece.children[0].geometry.dispose();
        piece.children[1]?.geometry.dispose();
      }
      this.model = null;
    }
  }

  // The material of the faces in the look chosen; a model without texture
  // coordinates has no checker to show.
  lookMaterial() {
    const look =
      (this.look === 'texture' && !this.data?.texCoords) ||
      (this.look === 'evidence' && !this.data?.evidence)
        ? 'plain'
        : this.look;
    return this.materials[look === 'evidence' ? 'values' : look];
  }

  // Shows the model 'plain', by its 'values', by the 'evidence' that
  // decided each value (a model written back) or with its 'texture' mapping.
  setLook(look) {
    this.look = look;
    if ((look === 'values' || look === 'evidence') && this.painted !== look) {
      this.paintValues();
    }
    this.eachPiece((piece) => (piece.children[0].material = this.lookMaterial()));
    this.showPicked();
    this.draw();
  }

  // Shows only the triangles of `value` in its colour (null: every value in
  // its own).
  pick(value) {
    this.picked = value;
    if (this.painted === 'values' || this.look === 'values') {
      this.paintValues();
    }
    this.showPicked();
    this.draw();
  }

  // The picked value's triangles once more, in its colour, drawn through
  // the others (over them, whatever their depth), so that a part behind
  // another shows.
  showPicked() {
    this.dropOverlay('through');
    if (!this.model || this.picked === null || this.look !== 'values') {
      return;
    }
    const places = [];
    this.data.values.forEach((value, t) => {
      if (value === this.picked) {
        places.push(t);
      }
    });
    const shape = this.trianglesAt(places);
    this.throughMaterial.color.setHex(valueColour(this.picked));
    this.through = new Mesh(shape, this.throughMaterial);
    this.through.renderOrder = 1;
    this.scene.add(this.through);
  }

  // Gives each corner the colour of its triangle's value, or in the look by
  // evidence of what decided it (made when such a look is asked for).
  paintValues() {
    const byEvidence = this.look === 'evidence' && this.data.evidence;
    this.painted = byEvidence ? 'evidence' : 'values';
    const evidence = kEvidence.map(({ colour }) => new Color(colour));
    const colours = new Map();
    const colourOf = (value) => {
      if (!colours.has(value)) {
        colours.set(value, new Color(valueColour(value)));
      }
      return colours.get(value);
    };
    const unpicked = new Color(kUnpickedColour);
    const { values } = this.data;
    this.eachPiece((piece) => {
      const geometry = piece.children[0].geometry;
      if (!geometry.getAttribute('color')) {
        const corners = geometry.getAttribute('position').count;
        geometry.setAttribute('color', new BufferAttribute(new Float32Array(3 * corners), 3));
      }
      const attribute = geometry.getAttribute('color');
      const first = geometry.userData.firstTriangle;
      const rgb = attribute.array;
      for (let t = 0; t < rgb.length / 9; ++t) {
        const value = values[first + t];
        let colour = byEvidence ? evidence[this.data.evidence[first + t]] : colourOf(value);
        if (!byEvidence && this.picked !== null && value !== this.picked) {
          colour = unpicked;
        }
        for (let at = 9 * t; at < 9 * t + 9; at += 3) {
          rgb[at] = colour.r;
          rgb[at + 1] = colour.g;
          rgb[at + 2] = colour.b;
        }
      }
      attribute.needsUpdate = true;
    });
  }

  // Draws every triangle's edges over the faces, or not.
  setEdges(on, redraw = true) {
    this.edges = on;
    this.eachPiece((piece) => {
      if (on && piece.children.length < 2) {
        const wires = new WireframeGeometry(piece.children[0].geometry);
        piece.add(new LineSegments(wires, this.edgeMaterial));
      }
      if (piece.children[1]) {
        piece.children[1].visible = on;
      }
    });
    if (redraw) {
      this.draw();
    }
  }

  setGrid(on) {
    this.showGrid = on;
    this.placeGuides();
    this.draw();
  }

  setAxes(on) {
    this.showAxes = on;
    this.placeGuides();
    this.draw();
  }

  eachPiece(work) {
    this.model?.children.forEach(work);
  }

  // The grid under the model (ten squares of a round size across it) and
  // the axes from the origin, x red, y green, z blue.
  placeGuides() {
    for (const guide of [this.grid, this.axes]) {
      if (guide) {
        this.scene.remove(guide);
        guide.geometry.dispose();
      }
    }
    this.grid = this.axes = null;
    const extent = this.data?.extent;
    if (!this.model || !extent || extent.length !== 6) {
      return;
    }
    const across = Math.max(extent[3] - extent[0], extent[5] - extent[2], 1e-6) * 1.5;
    let size = 10 ** Math.ceil(Math.log10(across));
    if (size / 2 >= across) {
      size /= 2;
    }
    if (this.showGrid) {
      this.grid = new GridHelper(size, 10, 0x6a7180, 0x3b414c);
      this.grid.position.set((extent[0] + extent[3]) / 2, extent[1], (extent[2] + extent[5]) / 2);
      this.scene.add(this.grid);
    }
    if (this.showAxes) {
      this.axes = new AxesHelper(size / 2);
      this.scene.add(this.axes);
    }
  }

  // Switches between the perspective and the orthographic camera, the view
  // kept.
  setOrthographic(on) {
    const next = on ? this.orthographic : this.perspective;
    if (next === this.camera) {
      return;
    }
    next.position.copy(this.camera.position);
    next.quaternion.copy(this.camera.quaternion);
    this.camera = next;
    this.camera.add(this.light, this.light.target);
    this.controls.object = next;
    this.fit();
  }

  // Looks at the model along an axis: 'front' (from +z), 'side' (from +x) or
  // 'top' (from +y).
  view(name) {
    this.direction.copy(kViews[name]);
    this.frame();
  }

  // Puts the whole model in view, seen from the way the camera looks now
  // (the first view's, when `keep` is false).
  frame(keep = true) {
    const sphere = this.model ? this.sphere : null;
    const radius =
      sphere && Number.isFinite(sphere.radius) && sphere.radius > 0 ? sphere.radius : 1;
    const center = sphere && Number.isFinite(sphere.radius) ? sphere.center : new Vector3();
    if (!keep) {
      this.direction.copy(kFirstView);
    }
    const distance = radius / Math.sin((this.perspective.fov * Math.PI) / 360);
    for (const camera of [this.perspective, this.orthographic]) {
      camera.near = distance / 1000;
      camera.far = distance * 10;
      camera.zoom = 1;
    }
    this.halfHeight = radius * 1.05;
    this.fitOrthographic();
    this.camera.position.copy(center).add(this.direction.clone().multiplyScalar(distance));
    this.controls.target.copy(center);
    this.camera.updateProjectionMatrix();
    this.controls.update();
    // The next frame() looks from where the user turned it.
    this.draw();
  }

  fitOrthographic() {
    const half = this.halfHeight || 1;
    const aspect = this.perspective.aspect;
    Object.assign(this.orthographic, {
      left: -half * aspect,
      right: half * aspect,
      top: half,
      bottom: -half,
    });
    this.orthographic.updateProjectionMatrix();
  }

  // Readies the shaders of the first look now, when the browser has time,
  // rather than when the first model is drawn (the others are readied when
  // they are first asked for).
  compileAhead() {
    const triangle = new BufferGeometry();
    triangle.setAttribute('position', new BufferAttribute(new Float32Array(9), 3));
    triangle.setAttribute('normal', new BufferAttribute(new Float32Array(9), 3));
    const mesh = new Mesh(triangle, this.materials.plain);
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
      0: () => this.fit(),
      1: () => this.view('front'),
      3: () => this.view('side'),
      7: () => this.view('top'),
      5: () => this.canvas.dispatchEvent(new CustomEvent('camera-switch')),
    };
    const action = actions[event.key];
    if (action) {
      event.preventDefault();
      action();
      this.controls.update();
      this.draw();
    }
  }

  // The drawn triangle under a point of the canvas (in the page's client
  // coordinates): its place among the drawn triangles, the nearest one that
  // the ray from the eye through the point meets, or -1. Every triangle is
  // tried in turn by Möller and Trumbore's test (the ray's distance and the
  // point's two barycentric coordinates from one 3 x 3 system, by Cramer's
  // rule), either side facing.
  triangleAt(clientX, clientY) {
    if (!this.model) {
      return -1;
    }
    const box = this.canvas.getBoundingClientRect();
    const point = new Vector3(
      ((clientX - box.left) / box.width) * 2 - 1,
      1 - ((clientY - box.top) / box.height) * 2,
      -1,
    );
    const origin = point.clone().unproject(this.camera);
    const way = point.setZ(1).unproject(this.camera).sub(origin).normalize();
    const [ox, oy, oz, dx, dy, dz] = [origin.x, origin.y, origin.z, way.x, way.y, way.z];
    const p = this.data.positions;
    let nearest = Infinity;
    let found = -1;
    for (let t = 0, at = 0; at < p.length; ++t, at += 9) {
      const [e1x, e1y, e1z] = [p[at + 3] - p[at], p[at + 4] - p[at + 1], p[at + 5] - p[at + 2]];
      const [e2x, e2y, e2z] = [p[at + 6] - p[at], p[at + 7] - p[at + 1], p[at + 8] - p[at + 2]];
      const [qx, qy, qz] = [dy * e2z - dz * e2y, dz * e2x - dx * e2z, dx * e2y - dy * e2x];
      const determinant = e1x * qx + e1y * qy + e1z * qz;
      if (Math.abs(determinant) < 1e-30) {
        continue; // the ray runs along the triangle's plane
      }
      const [sx, sy, sz] = [ox - p[at], oy - p[at + 1], oz - p[at + 2]];
      const u = (sx * qx + sy * qy + sz * qz) / determinant;
      if (u < 0 || u > 1) {
        continue;
      }
      const [rx, ry, rz] = [sy * e1z - sz * e1y, sz * e1x - sx * e1z, sx * e1y - sy * e1x];
      const v = (dx * rx + dy * ry + dz * rz) / determinant;
      if (v < 0 || u + v > 1) {
        continue;
      }
      const distance = (e2x * rx + e2y * ry + e2z * rz) / determinant;
      if (distance > 0 && distance < nearest) {
        nearest = distance;
        found = t;
      }
    }
    return found;
  }

  // Marks the drawn triangles at these places (the selection) by their
  // edges in the selection's colour, or none.
  showSelection(places) {
    this.dropOverlay('selection');
    if (this.model && places.length) {
      const marked = this.trianglesAt(places);
      this.selection = new LineSegments(new WireframeGeometry(marked), this.selectionMaterial);
      marked.dispose();
      this.scene.add(this.selection);
    }
    this.draw();
  }

  // Takes the overlay this[name] (the selection, the picked value drawn
  // through) out of the scene, if there is one.
  dropOverlay(name) {
    if (this[name]) {
      this.scene.remove(this[name]);
      this[name].geometry.dispose();
      this[name] = null;
    }
  }

  // A shape of the drawn triangles at these places, their corners only.
  trianglesAt(places) {
    const from = this.data.positions;
    const corners = new Float32Array(9 * places.length);
    places.forEach((t, k) => corners.set(from.subarray(9 * t, 9 * t + 9), 9 * k));
    const shape = new BufferGeometry();
    shape.setAttribute('position', new BufferAttribute(corners, 3));
    return shape;
  }

  // The drawn triangles' values changed (an edit): the look by value shows
  // them anew.
  valuesChanged() {
    if (this.painted === 'values') {
      this.paintValues();
    }
    this.showPicked();
    this.draw();
  }

  // The model whole in view, seen as it is now.
  fit() {
    this.direction.copy(this.camera.position).sub(this.controls.target).normalize();
    this.frame();
  }

  resize() {
    const width = Math.max(1, this.canvas.clientWidth);
    const height = Math.max(1, this.canvas.clientHeight);
    this.renderer.setSize(width, height, false);
    this.perspective.aspect = width / height;
    this.perspective.updateProjectionMatrix();
    this.fitOrthographic();
    this.draw();
  }

  draw() {
    this.renderer.render(this.scene, this.camera);
  }
}
