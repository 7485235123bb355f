"""Third-party packages as the kit imports them."""

import trimesh
