// The triangles of an OBJ text, for the preview: positions and normals per
// corner, faces of more than three corners as fans. Tolerant, since it only
// draws: a corner whose position is missing drops its triangle, and normals
// that are missing anywhere are left to the preview to compute.

function resolve(text, count) {
  const number = Number.parseInt(text, 10);
  if (!Number.isFinite(number) || number === 0) {
    return -1;
  }
  const index = number > 0 ? number - 1 : count + number;
  return index >= 0 && index < count ? index : -1;
}

export function geometryFromObj(text) {
  const positions = [];
  const normals = [];
  const cornerPositions = [];
  const cornerNormals = [];
  let haveAllNormals = true;
  let triangleCount = 0;
  for (const line of text.split('\n')) {
    const tokens = line.trim().split(/\s+/);
    const keyword = tokens[0];
    if (keyword === 'v') {
      positions.push(+tokens[1], +tokens[2], +tokens[3]);
    } else if (keyword === 'vn') {
      normals.push(+tokens[1], +tokens[2], +tokens[3]);
    } else if (keyword === 'f' && tokens.length >= 4) {
      const corners = tokens.slice(1).map((corner) => {
        const parts = corner.split('/');
        return {
          position: resolve(parts[0], positions.length / 3),
          normal: parts.length > 2 ? resolve(parts[2], normals.length / 3) : -1,
        };
      });
      for (let k = 1; k + 1 < corners.length; ++k) {
        const triangle = [corners[0], corners[k], corners[k + 1]];
        if (triangle.some((c) => c.position < 0)) {
          continue;
        }
        for (const corner of triangle) {
          const p = 3 * corner.position;
          cornerPositions.push(positions[p], positions[p + 1], positions[p + 2]);
          if (corner.normal < 0) {
            haveAllNormals = false;
            cornerNormals.push(0, 0, 0);
          } else {
            const n = 3 * corner.normal;
            cornerNormals.push(normals[n], normals[n + 1], normals[n + 2]);
          }
        }
        ++triangleCount;
      }
    }
  }
  return {
    vertexCount: positions.length / 3,
    triangleCount,
    positions: new Float32Array(cornerPositions),
    normals: haveAllNormals ? new Float32Array(cornerNormals) : null,
  };
}
