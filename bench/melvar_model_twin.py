"""A straightforward pure-Python `Model` of the melvar module: the registries, the settings, the 52
creation methods and `_serialize`, building the kit's own object classes of
`tarnel.external.melvar.object`. Reference checks are `in` scans of the registry lists, the id is
the registry's length plus 1, and a creation that fails registers nothing (a circular plane that
the plane refuses takes back its vertex node). A one-shot iterator given where the objects of a
collection are checked is read once into a list, which is checked and passed on.

The benchmark compares it with the kit's compiled `Model`; tests may use it as an oracle.
Importing it has no side effects beyond importing the object and geometry modules."""

import json
from typing import Dict, List, Tuple, Union

from tarnel.external.melvar.object import (
    AveragingStrip,
    ArbitraryProfile,
    ArbitraryProfileSpan,
    Beam,
    CircularComposedCrossSection,
    CircularCrossSection,
    CircularHollowCrossSection,
    Concrete,
    CrossLink,
    CrossSection,
    FreeLineLoad,
    FreePointLoad,
    FreeSurfaceLoad,
    HingeOnBeam,
    HingeOnPlane,
    IntegrationStrip,
    InternalEdge,
    Layer,
    LibraryCrossSection,
    LineForceSurface,
    LineLoad,
    LineMomentOnBeam,
    LineMomentOnPlane,
    LineSupportLine,
    LineSupportSurface,
    LoadCase,
    LoadCombination,
    LoadGroup,
    Material,
    MelvarObject,
    MeshSetup,
    Node,
    NonLinearFunction,
    NonLinearLoadCombination,
    NumericalCrossSection,
    OpenSlab,
    Orthotropy,
    PermanentLoadCase,
    Plane,
    PointLoad,
    PointLoadNode,
    PointMomentNode,
    PointSupport,
    PointSupportLine,
    ProjectData,
    RectangularCrossSection,
    ResultClass,
    RigidArm,
    SectionOnBeam,
    SectionOnPlane,
    Selection,
    SolverSetup,
    Subsoil,
    SurfaceLoad,
    SurfaceSupportSurface,
    ThermalLoad,
    ThermalSurfaceLoad,
    VariableLoadCase,
)
from tarnel.geometry import Vector

Edge = Union[Tuple[Plane, int], InternalEdge]

_RIGID = HingeOnBeam.Freedom.RIGID
_FREE = HingeOnBeam.Freedom.FREE
_GLOBAL = PointMomentNode.CSys.GLOBAL


def _float(value):
    """The conversion of a `float` parameter: what the interpreter's float coercion accepts."""
    if type(value) is float:
        return value
    cls = type(value)
    if hasattr(cls, "__float__") or hasattr(cls, "__index__"):
        return float(value)
    raise TypeError(f"must be real number, not {cls.__name__}")


def _str(parameter, value):
    """The test of a `str` parameter: exactly a text, or None."""
    if value is not None and type(value) is not str:
        raise TypeError(f"Argument '{parameter}' has incorrect type (expected str, got "
                        f"{type(value).__name__})")


def _once(items):
    """A one-shot iterator read into a list; any other value as given."""
    try:
        if iter(items) is items:
            return list(items)
    except TypeError:
        pass
    return items


def _each(items, registry, message):
    for item in items:
        if item not in registry:
            raise ValueError(message)


def _registry(attribute):
    return property(lambda self: tuple(getattr(self, attribute)))


def _stored(attribute):
    return property(lambda self: getattr(self, attribute))


class Model:
    """A melvar model: its objects are made by the creation methods; `_serialize` gives the
    model document."""

    def __init__(self, *, mesh_setup: MeshSetup = None, solver_setup: SolverSetup = None,
                 project_data: ProjectData = None) -> None:
        self._layers = {}
        self._cross_sections = []
        self._concrete_materials = []
        self._subsoils = []
        self._nonlinear_functions = []
        self._orthotropy_objects = []
        self._selections = []
        self._nodes = []
        self._beams = []
        self._cross_links = []
        self._arbitrary_profile_spans = []
        self._arbitrary_profiles = []
        self._hinges_on_beam = []
        self._hinges_on_plane = []
        self._sections_on_beam = []
        self._planes = []
        self._open_slabs = []
        self._internal_edges = []
        self._rigid_arms = []
        self._point_supports = []
        self._point_supports_line = []
        self._line_supports_line = []
        self._line_supports_surface = []
        self._surface_supports = []
        self._load_cases = []
        self._load_groups = []
        self._load_combinations = []
        self._nonlinear_load_combinations = []
        self._result_classes = []
        self._point_loads = []
        self._point_loads_node = []
        self._point_moments_node = []
        self._line_loads = []
        self._line_moments_on_beam = []
        self._line_moments_on_plane = []
        self._line_force_surface_list = []
        self._surface_loads = []
        self._thermal_loads = []
        self._thermal_surface_loads = []
        self._free_surface_loads = []
        self._free_line_loads = []
        self._free_point_loads = []
        self._integration_strips = []
        self._averaging_strips = []
        self._sections_on_plane = []
        self._mesh_setup = mesh_setup if mesh_setup else MeshSetup()
        self._solver_setup = solver_setup if solver_setup else SolverSetup()
        self._project_data = project_data if project_data else ProjectData()

    # --- properties --------------------------------------------------------------------------

    layers = property(lambda self: tuple(self._layers.values()))
    concrete_materials = _registry("_concrete_materials")
    nonlinear_functions = _registry("_nonlinear_functions")
    subsoils = _registry("_subsoils")
    orthotropy_objects = _registry("_orthotropy_objects")
    selections = _registry("_selections")
    cross_sections = _registry("_cross_sections")
    nodes = _registry("_nodes")
    beams = _registry("_beams")
    cross_links = _registry("_cross_links")
    arbitrary_profiles = _registry("_arbitrary_profiles")
    hinges_on_beam = _registry("_hinges_on_beam")
    hinges_on_plane = _registry("_hinges_on_plane")
    sections_on_beam = _registry("_sections_on_beam")
    sections_on_plane = _registry("_sections_on_plane")
    planes = _registry("_planes")
    open_slabs = _registry("_open_slabs")
    internal_edges = _registry("_internal_edges")
    rigid_arms = _registry("_rigid_arms")
    point_supports = _registry("_point_supports")
    point_supports_line = _registry("_point_supports_line")
    line_supports_line = _registry("_line_supports_line")
    line_supports_surface = _registry("_line_supports_surface")
    surface_supports = _registry("_surface_supports")
    load_cases = _registry("_load_cases")
    load_groups = _registry("_load_groups")
    load_combinations = _registry("_load_combinations")
    nonlinear_load_combinations = _registry("_nonlinear_load_combinations")
    result_classes = _registry("_result_classes")
    point_loads_node = _registry("_point_loads_node")
    point_loads = _registry("_point_loads")
    point_moments_node = _registry("_point_moments_node")
    line_loads = _registry("_line_loads")
    line_moments_on_beam = _registry("_line_moments_on_beam")
    line_moments_on_plane = _registry("_line_moments_on_plane")
    line_force_surface_list = _registry("_line_force_surface_list")
    surface_loads = _registry("_surface_loads")
    thermal_loads = _registry("_thermal_loads")
    thermal_surface_loads = _registry("_thermal_surface_loads")
    free_surface_loads = _registry("_free_surface_loads")
    free_line_loads = _registry("_free_line_loads")
    free_point_loads = _registry("_free_point_loads")
    integration_strips = _registry("_integration_strips")
    averaging_strips = _registry("_averaging_strips")
    mesh_setup = _stored("_mesh_setup")
    solver_setup = _stored("_solver_setup")
    project_data = _stored("_project_data")

    # --- serialisation -----------------------------------------------------------------------

    def _serialize(self) -> dict:
        cross = self._cross_sections
        doc = {
            "concrete_en1992_1_1": [c for c in self._concrete_materials
                                    if c.ec_part == Concrete.ECPart.GENERAL],
            "concrete_en1992_2": [c for c in self._concrete_materials
                                  if c.ec_part == Concrete.ECPart.BRIDGES],
            "layers": self.layers,
            "nonlinear_functions": self._nonlinear_functions,
            "subsoils": self._subsoils,
            "orthotropy_objects": self._orthotropy_objects,
            "selections": self._selections,
            "cross_sections": [c for c in cross if not isinstance(c, NumericalCrossSection)],
            "numerical_cross_sections": [c for c in cross
                                         if isinstance(c, NumericalCrossSection)],
            "nodes": self._nodes,
            "beams": self._beams,
            "cross_links": self._cross_links,
            "arbitrary_profiles": self._arbitrary_profiles,
            "hinges_on_beam": self._hinges_on_beam,
            "sections_on_beam": self._sections_on_beam,
            "planes": self._planes,
            "open_slabs": self._open_slabs,
            "internal_edges": self._internal_edges,
            "rigid_arms": self._rigid_arms,
            "point_supports": self._point_supports,
            "point_supports_line": self._point_supports_line,
            "line_supports_line": self._line_supports_line,
            "line_supports_surface": self._line_supports_surface,
            "surface_supports": self._surface_supports,
            "hinges_on_plane": self._hinges_on_plane,
            "load_cases": self._load_cases,
            "load_groups": self._load_groups,
            "load_combinations": self._load_combinations,
            "nonlinear_load_combinations": self._nonlinear_load_combinations,
            "result_classes": self._result_classes,
            "point_loads_node": self._point_loads_node,
            "point_loads": self._point_loads,
            "point_moments_node": self._point_moments_node,
            "line_loads": self._line_loads,
            "line_moments_on_beam": self._line_moments_on_beam,
            "line_moments_on_plane": self._line_moments_on_plane,
            "line_force_surface_list": self._line_force_surface_list,
            "surface_loads": self._surface_loads,
            "thermal_loads": self._thermal_loads,
            "thermal_surface_loads": self._thermal_surface_loads,
            "free_surface_loads": self._free_surface_loads,
            "free_line_loads": self._free_line_loads,
            "free_point_loads": self._free_point_loads,
            "integration_strips": self._integration_strips,
            "averaging_strips": self._averaging_strips,
            "sections_on_plane": self._sections_on_plane,
            "mesh_setup": self._mesh_setup,
            "solver_setup": self._solver_setup,
            "project_data": self._project_data,
        }
        return json.loads(json.dumps(doc, default=lambda o: o._serialize()))

    # --- layers, concrete materials, cross sections ------------------------------------------

    def create_layer(self, name: str = None, *, comment: str = None,
                     structural_model_only: bool = None,
                     current_used_activity: bool = None) -> Layer:
        _str("name", name)
        _str("comment", comment)
        object_id = len(self._layers) + 1
        if not name:
            name = "Layer" + str(object_id)
        if name in self._layers:
            raise ValueError("Layer '" + name + "' already exists in current model.")
        layer = Layer(object_id, name, comment, structural_model_only, current_used_activity)
        self._layers[name] = layer
        return layer

    def update_concrete_material(self, object_id: int, name: str, part: Concrete.ECPart,
                                 thermal_expansion: float = None, unit_mass: float = None,
                                 wet_density: float = None, e_modulus: float = None,
                                 poisson: float = None, g_modulus: float = None,
                                 log_decrement: float = None, specific_heat: float = None,
                                 thermal_conductivity: float = None, *,
                                 fck: float = None) -> Concrete:
        _str("name", name)
        concrete = Concrete(object_id, name, part, thermal_expansion, unit_mass, wet_density,
                            e_modulus, poisson, g_modulus, log_decrement, specific_heat,
                            thermal_conductivity, fck=fck)
        self._concrete_materials.append(concrete)
        return concrete

    def create_arbitrary_profile_span(self, length: float,
                                      type_of_css: ArbitraryProfileSpan.TypeOfCss,
                                      cross_section_start: CrossSection,
                                      cross_section_end: CrossSection,
                                      alignment: ArbitraryProfileSpan.Alignment
                                      ) -> ArbitraryProfileSpan:
        length = _float(length)
        if cross_section_start not in self._cross_sections:
            raise ValueError("Cross-section start not defined in current model")
        if cross_section_end not in self._cross_sections:
            raise ValueError("Cross-section end not defined in current model")
        span = ArbitraryProfileSpan(length, type_of_css, cross_section_start, cross_section_end,
                                    alignment)
        self._arbitrary_profile_spans.append(span)
        return span

    def create_rectangular_cross_section(self, name: str, material: Material, width: float,
                                         height: float) -> RectangularCrossSection:
        width, height = _float(width), _float(height)
        _str("name", name)
        section = RectangularCrossSection(len(self._cross_sections) + 1, name, material, width,
                                          height)
        self._cross_sections.append(section)
        return section

    def create_circular_cross_section(self, name: str, material: Material,
                                      diameter: float) -> CircularCrossSection:
        diameter = _float(diameter)
        _str("name", name)
        section = CircularCrossSection(len(self._cross_sections) + 1, name, material, diameter)
        self._cross_sections.append(section)
        return section

    def create_circular_hollow_cross_section(self, name: str, material: Material,
                                             diameter: float,
                                             thickness: float) -> CircularHollowCrossSection:
        diameter, thickness = _float(diameter), _float(thickness)
        _str("name", name)
        section = CircularHollowCrossSection(len(self._cross_sections) + 1, name, material,
                                             diameter, thickness)
        self._cross_sections.append(section)
        return section

    def create_circular_composed_cross_section(self, name: str, material: Material,
                                               material_2: Material, diameter: float,
                                               thickness: float
                                               ) -> CircularComposedCrossSection:
        diameter, thickness = _float(diameter), _float(thickness)
        _str("name", name)
        section = CircularComposedCrossSection(len(self._cross_sections) + 1, name, material,
                                               material_2, diameter, thickness)
        self._cross_sections.append(section)
        return section

    def create_numerical_cross_section(self, name: str, material: Material, *, A: float = None,
                                       Ay: float = None, Az: float = None, AL: float = None,
                                       AD: float = None, cYUCS: float = None,
                                       cZUCS: float = None, alpha: float = None,
                                       Iy: float = None, Iz: float = None, Wely: float = None,
                                       Welz: float = None, Wply: float = None,
                                       Wplz: float = None, Mply_plus: float = None,
                                       Mply_min: float = None, Mplz_plus: float = None,
                                       Mplz_min: float = None, dy: float = None,
                                       dz: float = None, It: float = None, Iw: float = None,
                                       beta_y: float = None,
                                       beta_z: float = None) -> NumericalCrossSection:
        _str("name", name)
        section = NumericalCrossSection(
            len(self._cross_sections) + 1, name, material, A=A, Ay=Ay, Az=Az, AL=AL, AD=AD,
            cYUCS=cYUCS, cZUCS=cZUCS, alpha=alpha, Iy=Iy, Iz=Iz, Wely=Wely, Welz=Welz,
            Wply=Wply, Wplz=Wplz, Mply_plus=Mply_plus, Mply_min=Mply_min, Mplz_plus=Mplz_plus,
            Mplz_min=Mplz_min, dy=dy, dz=dz, It=It, Iw=Iw, beta_y=beta_y, beta_z=beta_z)
        self._cross_sections.append(section)
        return section

    def create_library_cross_section(self, section: LibraryCrossSection.Section, profile: str,
                                     material: Material, *,
                                     name: str = None) -> LibraryCrossSection:
        _str("profile", profile)
        _str("name", name)
        object_id = len(self._cross_sections) + 1
        if not name:
            name = "CS" + str(object_id)
        cross_section = LibraryCrossSection(object_id, name, material, section, profile)
        self._cross_sections.append(cross_section)
        return cross_section

    # --- subsoils, orthotropy, non-linear functions, selections ------------------------------

    def create_nonlinear_function(self, name: str, function_type: NonLinearFunction.Type,
                                  positive_end: NonLinearFunction.Support,
                                  negative_end: NonLinearFunction.Support,
                                  impulse: List[Tuple[float, float]]) -> NonLinearFunction:
        _str("name", name)
        function = NonLinearFunction(len(self._nonlinear_functions) + 1, name, function_type,
                                     positive_end, negative_end, impulse)
        self._nonlinear_functions.append(function)
        return function

    def create_subsoil(self, name: str, *, stiffness: float, c1x: float = None,
                       c1y: float = None, c1z: Subsoil.C1z = None,
                       nonlinear_function: NonLinearFunction = None, c2x: float = None,
                       c2y: float = None, is_drained: bool = None,
                       water_air_in_clay_subgrade: bool = None,
                       specific_weight: float = None, fi: float = None,
                       sigma_oc: float = None, c: float = None, cu: float = None) -> Subsoil:
        stiffness = _float(stiffness)
        _str("name", name)
        if nonlinear_function and nonlinear_function not in self._nonlinear_functions:
            raise ValueError("Non-linear function not defined in current model")
        subsoil = Subsoil(len(self._subsoils) + 1, name, stiffness, c1x, c1y, c1z,
                          nonlinear_function, c2x, c2y, is_drained, water_air_in_clay_subgrade,
                          specific_weight, fi, sigma_oc, c, cu)
        self._subsoils.append(subsoil)
        return subsoil

    def create_orthotropy(self, name: str, material: Material, thickness: float,
                          D11: float = None, D22: float = None, D12: float = None,
                          D33: float = None, D44: float = None, D55: float = None,
                          d11: float = None, d22: float = None, d12: float = None,
                          d33: float = None, kxy: float = None,
                          kyx: float = None) -> Orthotropy:
        thickness = _float(thickness)
        _str("name", name)
        orthotropy = Orthotropy(len(self._orthotropy_objects) + 1, name, material, thickness,
                                D11, D22, D12, D33, D44, D55, d11, d22, d12, d33, kxy, kyx)
        self._orthotropy_objects.append(orthotropy)
        return orthotropy

    def create_selection(self, name: str, objects: List[MelvarObject]) -> Selection:
        _str("name", name)
        described = []
        for obj in objects:
            described.append({"id": obj._object_id, "name": obj._name,
                              "type": type(obj).__name__})
        selection = Selection(len(self._selections) + 1, name, described)
        self._selections.append(selection)
        return selection

    # --- nodes, beams, beam attachments ------------------------------------------------------

    def create_node(self, name: str, x: float, y: float, z: float) -> Node:
        x, y, z = _float(x), _float(y), _float(z)
        _str("name", name)
        node = Node(len(self._nodes) + 1, name, x, y, z)
        self._nodes.append(node)
        return node

    def create_beam(self, begin_node: Node, end_node: Node, cross_section: CrossSection, *,
                    name: str = None, ez: float = None, lcs_rotation: float = None,
                    layer: Layer = None) -> Beam:
        _str("name", name)
        if begin_node not in self._nodes:
            raise ValueError("Begin node not defined in current model")
        if end_node not in self._nodes:
            raise ValueError("End node not defined in current model")
        if cross_section not in self._cross_sections:
            raise ValueError("Cross-section not defined in current model")
        if layer and layer not in self._layers.values():
            raise ValueError("Layer not defined in current model")
        object_id = len(self._beams) + 1
        if not name:
            name = "B" + str(object_id)
        beam = Beam(object_id, name, begin_node, end_node, cross_section, ez, lcs_rotation, layer)
        self._beams.append(beam)
        return beam

    def create_cross_link(self, beam_1: Beam, beam_2: Beam, *, name: str = None) -> CrossLink:
        _str("name", name)
        if beam_1 not in self._beams:
            raise ValueError("Beam 1 not defined in current model")
        if beam_2 not in self._beams:
            raise ValueError("Beam 2 not defined in current model")
        object_id = len(self._cross_links) + 1
        if not name:
            name = "CL" + str(object_id)
        link = CrossLink(object_id, name, beam_1, beam_2)
        self._cross_links.append(link)
        return link

    def create_arbitrary_profile(self, name: str, beam: Beam, c_def: ArbitraryProfile.CDef,
                                 cross_section: CrossSection,
                                 spans: List[ArbitraryProfileSpan]) -> ArbitraryProfile:
        _str("name", name)
        if beam not in self._beams:
            raise ValueError("Beam not defined in current model")
        if cross_section not in self._cross_sections:
            raise ValueError("Cross-section not defined in current model")
        spans = _once(spans)
        _each(spans, self._arbitrary_profile_spans,
              "One or more spans not defined in current model")
        profile = ArbitraryProfile(len(self._arbitrary_profiles) + 1, name, beam, c_def,
                                   cross_section, spans)
        self._arbitrary_profiles.append(profile)
        return profile

    def create_hinge_on_beam(self, beam: Beam, position: HingeOnBeam.Position, *,
                             name: str = None, freedom_ux: HingeOnBeam.Freedom = _RIGID,
                             freedom_uy: HingeOnBeam.Freedom = _RIGID,
                             freedom_uz: HingeOnBeam.Freedom = _RIGID,
                             freedom_fix: HingeOnBeam.Freedom = _RIGID,
                             freedom_fiy: HingeOnBeam.Freedom = _FREE,
                             freedom_fiz: HingeOnBeam.Freedom = _RIGID,
                             stiffness_ux: float = 0.0, stiffness_uy: float = 0.0,
                             stiffness_uz: float = 0.0, stiffness_fix: float = 0.0,
                             stiffness_fiy: float = 0.0,
                             stiffness_fiz: float = 0.0) -> HingeOnBeam:
        stiffness_ux, stiffness_uy, stiffness_uz = (_float(stiffness_ux), _float(stiffness_uy),
                                                    _float(stiffness_uz))
        stiffness_fix, stiffness_fiy, stiffness_fiz = (_float(stiffness_fix),
                                                       _float(stiffness_fiy),
                                                       _float(stiffness_fiz))
        _str("name", name)
        if beam not in self._beams:
            raise ValueError("Beam not defined in current model")
        object_id = len(self._hinges_on_beam) + 1
        if not name:
            name = "H" + str(object_id)
        hinge = HingeOnBeam(object_id, name, beam, position, freedom_ux, freedom_uy, freedom_uz,
                            freedom_fix, freedom_fiy, freedom_fiz, stiffness_ux, stiffness_uy,
                            stiffness_uz, stiffness_fix, stiffness_fiy, stiffness_fiz)
        self._hinges_on_beam.append(hinge)
        return hinge

    def create_section_on_beam(self, name: str, beam: Beam, c_def: SectionOnBeam.CDef,
                               position_x: float, origin: SectionOnBeam.Origin, repeat: int,
                               delta_x: float) -> SectionOnBeam:
        position_x, delta_x = _float(position_x), _float(delta_x)
        _str("name", name)
        if beam not in self._beams:
            raise ValueError("Beam not defined in current model")
        section = SectionOnBeam(len(self._sections_on_beam) + 1, name, beam, c_def, position_x,
                                origin, repeat, delta_x)
        self._sections_on_beam.append(section)
        return section

    def create_section_on_plane(self, point_1: Tuple[float, float, float],
                                point_2: Tuple[float, float, float], *, name: str,
                                draw: SectionOnPlane.Draw = None,
                                direction_of_cut: Tuple[float, float, float] = None
                                ) -> SectionOnPlane:
        _str("name", name)
        object_id = len(self._sections_on_plane) + 1
        if not name:
            name = "SE" + str(object_id)
        section = SectionOnPlane(object_id, name, point_1, point_2, draw, direction_of_cut)
        self._sections_on_plane.append(section)
        return section

    def create_rigid_arm(self, name: str, master_node: Node, slave_node: Node,
                         hinge_on_master: bool, hinge_on_slave: bool) -> RigidArm:
        _str("name", name)
        if master_node not in self._nodes:
            raise ValueError("Master node not defined in current model")
        if slave_node not in self._nodes:
            raise ValueError("Slave node not defined in current model")
        arm = RigidArm(len(self._rigid_arms) + 1, name, master_node, slave_node, hinge_on_master,
                       hinge_on_slave)
        self._rigid_arms.append(arm)
        return arm

    # --- load groups, load cases, combinations, result classes -------------------------------

    def create_load_group(self, name: str, load_option: LoadGroup.LoadOption,
                          relation: LoadGroup.RelationOption = None,
                          load_type: LoadGroup.LoadTypeOption = None) -> LoadGroup:
        _str("name", name)
        group = LoadGroup(len(self._load_groups) + 1, name, load_option, relation, load_type)
        self._load_groups.append(group)
        return group

    def create_permanent_load_case(self, name: str, description: str, load_group: LoadGroup,
                                   load_type: LoadCase.PermanentLoadType,
                                   direction: LoadCase.Direction = None,
                                   primary_effect: LoadCase = None) -> PermanentLoadCase:
        _str("name", name)
        _str("description", description)
        if load_group not in self._load_groups:
            raise ValueError("Load group not defined in current model")
        if primary_effect and primary_effect not in self._load_cases:
            raise ValueError("Primary effect load case not defined in current model")
        case = PermanentLoadCase(len(self._load_cases) + 1, name, description, load_group,
                                 load_type, direction, primary_effect)
        self._load_cases.append(case)
        return case

    def create_variable_load_case(self, name: str, description: str, load_group: LoadGroup,
                                  load_type: LoadCase.VariableLoadType,
                                  specification: LoadCase.Specification = None,
                                  duration: LoadCase.Duration = None,
                                  primary_effect: LoadCase = None) -> VariableLoadCase:
        _str("name", name)
        _str("description", description)
        if load_group not in self._load_groups:
            raise ValueError("Load group not defined in current model")
        if primary_effect and primary_effect not in self._load_cases:
            raise ValueError("Primary effect load case not defined in current model")
        case = VariableLoadCase(len(self._load_cases) + 1, name, description, load_group,
                                load_type, specification, duration, primary_effect)
        self._load_cases.append(case)
        return case

    def create_load_combination(self, name: str, load_type: LoadCombination.Type,
                                load_cases: Dict[LoadCase, float], *,
                                description: str = None) -> LoadCombination:
        _str("name", name)
        _str("description", description)
        load_cases = _once(load_cases)
        _each(load_cases, self._load_cases, "One or more load cases not defined in current model")
        combination = LoadCombination(len(self._load_combinations) + 1, name, load_type,
                                      load_cases, description=description)
        self._load_combinations.append(combination)
        return combination

    def create_nonlinear_load_combination(self, load_type: NonLinearLoadCombination.Type,
                                          load_cases: Dict[LoadCase, float], *,
                                          name: str = None, description: str = None
                                          ) -> NonLinearLoadCombination:
        _str("name", name)
        _str("description", description)
        load_cases = _once(load_cases)
        _each(load_cases, self._load_cases, "One or more load cases not defined in current model")
        object_id = len(self._nonlinear_load_combinations) + 1
        if not name:
            name = "NC" + str(object_id)
        combination = NonLinearLoadCombination(object_id, name, load_type, load_cases,
                                               description=description)
        self._nonlinear_load_combinations.append(combination)
        return combination

    def create_result_class(self, name: str, combinations: List[LoadCombination] = None,
                            nonlinear_combinations: List[NonLinearLoadCombination] = None
                            ) -> ResultClass:
        _str("name", name)
        combinations = _once(combinations) if combinations else []
        _each(combinations, self._load_combinations,
              "One or more load combinations not defined in current model")
        nonlinear_combinations = _once(nonlinear_combinations) if nonlinear_combinations else []
        _each(nonlinear_combinations, self._nonlinear_load_combinations,
              "One or more nonlinear load combinations not defined in current model")
        result_class = ResultClass(len(self._result_classes) + 1, name, combinations,
                                   nonlinear_combinations)
        self._result_classes.append(result_class)
        return result_class

    # --- planes and plane features -----------------------------------------------------------

    def _plane_references(self, internal_nodes, layer, orthotropy):
        _each(internal_nodes, self._nodes,
              "One or more internal nodes not defined in current model")
        if layer and layer not in self._layers.values():
            raise ValueError("Layer not defined in current model")
        if orthotropy and orthotropy not in self._orthotropy_objects:
            raise ValueError("Orthotropy not defined in current model")

    def create_plane(self, corner_nodes: List[Node], thickness: float, *, material: Material,
                     name: str = None, plane_type: Plane.Type = None, layer: Layer = None,
                     internal_nodes: List[Node] = None, swap_orientation: bool = None,
                     lcs_rotation: float = None, fem_model: Plane.FEMModel = None,
                     orthotropy: Orthotropy = None) -> Plane:
        thickness = _float(thickness)
        _str("name", name)
        corner_nodes = _once(corner_nodes)
        _each(corner_nodes, self._nodes, "One or more corner nodes not defined in current model")
        internal = _once(internal_nodes) if internal_nodes else []
        self._plane_references(internal, layer, orthotropy)
        object_id = len(self._planes) + 1
        if not name:
            name = "S" + str(object_id)
        plane = Plane(object_id, name, thickness, material, plane_type=plane_type,
                      corner_nodes=corner_nodes, layer=layer, internal_nodes=internal,
                      swap_orientation=swap_orientation, lcs_rotation=lcs_rotation,
                      fem_model=fem_model, orthotropy=orthotropy)
        self._planes.append(plane)
        return plane

    def create_circular_plane(self, center_node: Node, diameter: float, thickness: float, *,
                              material: Material,
                              axis: Union[Vector, Tuple[float, float, float]] = None,
                              name: str = None, plane_type: Plane.Type = None,
                              layer: Layer = None, internal_nodes: List[Node] = None,
                              swap_orientation: bool = None, lcs_rotation: float = None,
                              fem_model: Plane.FEMModel = None,
                              orthotropy: Orthotropy = None) -> Plane:
        diameter, thickness = _float(diameter), _float(thickness)
        _str("name", name)
        if center_node not in self._nodes:
            raise ValueError("Center node not defined in current model")
        internal = _once(internal_nodes) if internal_nodes else []
        self._plane_references(internal, layer, orthotropy)
        if axis is None:
            direction = Vector(0, 0, 1)
        elif isinstance(axis, tuple):
            direction = Vector(*axis)
        else:
            direction = axis
        rim = direction.cross(Vector(1, 0, 0))
        if rim == Vector(0, 0, 0):
            rim = Vector(0, 1, 0)
        radius = rim.normalize() * (diameter * 0.5)
        axis_point = (center_node.x + direction.x, center_node.y + direction.y,
                      center_node.z + direction.z)
        vertex_name = None if center_node.name is None else center_node.name + "_vertex"
        vertex = self.create_node(vertex_name, center_node.x + radius.x,
                                  center_node.y + radius.y, center_node.z + radius.z)
        object_id = len(self._planes) + 1
        if not name:
            name = "S" + str(object_id)
        try:
            plane = Plane(object_id, name, thickness, material, plane_type=plane_type,
                          layer=layer, center_node=center_node, vertex_node=vertex,
                          axis=axis_point, internal_nodes=internal,
                          swap_orientation=swap_orientation, lcs_rotation=lcs_rotation,
                          fem_model=fem_model, orthotropy=orthotropy)
        except BaseException:
            if self._nodes and self._nodes[-1] is vertex:
                del self._nodes[-1]
            raise
        self._planes.append(plane)
        return plane

    def create_open_slab(self, name: str, plane: Plane, corner_nodes: List[Node]) -> OpenSlab:
        _str("name", name)
        if plane not in self._planes:
            raise ValueError("Plane not defined in current model")
        corner_nodes = _once(corner_nodes)
        _each(corner_nodes, self._nodes, "One or more corner nodes not defined in current model")
        slab = OpenSlab(len(self._open_slabs) + 1, name, plane, corner_nodes)
        self._open_slabs.append(slab)
        return slab

    def create_internal_edge(self, plane: Plane, node_1: Node, node_2: Node, *,
                             name: str = None) -> InternalEdge:
        _str("name", name)
        if plane not in self._planes:
            raise ValueError("Plane not defined in current model")
        if node_1 not in self._nodes:
            raise ValueError("Node 1 not defined in current model")
        if node_2 not in self._nodes:
            raise ValueError("Node 2 not defined in current model")
        object_id = len(self._internal_edges) + 1
        if not name:
            name = "ES" + str(object_id)
        edge = InternalEdge(object_id, name, plane, node_1, node_2)
        self._internal_edges.append(edge)
        return edge

    def create_integration_strip(self, plane: Plane, point_1: Tuple[float, float, float],
                                 point_2: Tuple[float, float, float],
                                 width: float) -> IntegrationStrip:
        width = _float(width)
        if plane not in self._planes:
            raise ValueError("Plane not defined in current model")
        object_id = len(self._integration_strips) + 1
        strip = IntegrationStrip(object_id, "CM" + str(object_id), plane, point_1, point_2, width)
        self._integration_strips.append(strip)
        return strip

    def create_averaging_strip(self, plane: Plane, *, strip_type: AveragingStrip.Type,
                               point_1: Tuple[float, float, float], width: float,
                               length: float, angle: float,
                               direction: AveragingStrip.Direction,
                               name: str = None) -> AveragingStrip:
        width, length, angle = _float(width), _float(length), _float(angle)
        _str("name", name)
        if plane not in self._planes:
            raise ValueError("Plane not defined in current model")
        object_id = len(self._averaging_strips) + 1
        if not name:
            name = "RS" + str(object_id)
        strip = AveragingStrip(object_id, name, plane, strip_type, point_1, width, length, angle,
                               direction)
        self._averaging_strips.append(strip)
        return strip

    # --- supports and hinges on planes -------------------------------------------------------

    def _check_edge(self, edge):
        if isinstance(edge, tuple):
            if edge[0] not in self._planes:
                raise ValueError("Plane not defined in current model")
        elif edge not in self._internal_edges:
            raise ValueError("InternalEdge not defined in current model")

    def create_point_support(self, name: str, node: Node, spring_type: PointSupport.Type,
                             freedom: Tuple[PointSupport.Freedom, PointSupport.Freedom,
                                            PointSupport.Freedom, PointSupport.Freedom,
                                            PointSupport.Freedom, PointSupport.Freedom],
                             stiffness: Tuple[float, float, float, float, float, float],
                             c_sys: PointSupport.CSys, default_size: float = 0.2, *,
                             angle: Tuple[float, float, float] = None) -> PointSupport:
        default_size = _float(default_size)
        _str("name", name)
        if node not in self._nodes:
            raise ValueError("Node not defined in current model")
        support = PointSupport(len(self._point_supports) + 1, name, node, spring_type, freedom,
                               stiffness, c_sys, default_size, angle)
        self._point_supports.append(support)
        return support

    def create_point_support_on_beam(self, beam: Beam, *, name: str = None,
                                     x: PointSupportLine.Freedom = None,
                                     stiffness_x: float = None,
                                     y: PointSupportLine.Freedom = None,
                                     stiffness_y: float = None,
                                     z: PointSupportLine.Freedom = None,
                                     stiffness_z: float = None,
                                     rx: PointSupportLine.Freedom = None,
                                     stiffness_rx: float = None,
                                     ry: PointSupportLine.Freedom = None,
                                     stiffness_ry: float = None,
                                     rz: PointSupportLine.Freedom = None,
                                     stiffness_rz: float = None, default_size: float = None,
                                     c_sys: PointSupportLine.CSys = None,
                                     c_def: PointSupportLine.CDef = None,
                                     position_x: float = None,
                                     origin: PointSupportLine.Origin = None, repeat: int = None,
                                     delta_x: float = None) -> PointSupportLine:
        _str("name", name)
        if beam not in self._beams:
            raise ValueError("Beam not defined in current model")
        object_id = len(self._point_supports_line) + 1
        if not name:
            name = "Sb" + str(object_id)
        support = PointSupportLine(object_id, name, beam, x, stiffness_x, y, stiffness_y, z,
                                   stiffness_z, rx, stiffness_rx, ry, stiffness_ry, rz,
                                   stiffness_rz, default_size, c_sys, c_def, position_x, origin,
                                   repeat, delta_x)
        self._point_supports_line.append(support)
        return support

    def create_line_support_on_beam(self, beam: Beam, *, name: str = None,
                                    x: LineSupportLine.Freedom = None, stiffness_x: float = None,
                                    function_x: NonLinearFunction = None,
                                    y: LineSupportLine.Freedom = None, stiffness_y: float = None,
                                    function_y: NonLinearFunction = None,
                                    z: LineSupportLine.Freedom = None, stiffness_z: float = None,
                                    function_z: NonLinearFunction = None,
                                    rx: LineSupportLine.Freedom = None,
                                    stiffness_rx: float = None,
                                    function_rx: NonLinearFunction = None,
                                    ry: LineSupportLine.Freedom = None,
                                    stiffness_ry: float = None,
                                    function_ry: NonLinearFunction = None,
                                    rz: LineSupportLine.Freedom = None,
                                    stiffness_rz: float = None,
                                    function_rz: NonLinearFunction = None,
                                    c_sys: LineSupportLine.CSys = None,
                                    extent: LineSupportLine.Extent = None,
                                    c_def: LineSupportLine.CDef = None,
                                    position_x1: float = None, position_x2: float = None,
                                    origin: LineSupportLine.Origin = None) -> LineSupportLine:
        _str("name", name)
        if beam not in self._beams:
            raise ValueError("Beam not defined in current model")
        for key, function in (("function_x", function_x), ("function_y", function_y),
                              ("function_z", function_z), ("function_rx", function_rx),
                              ("function_ry", function_ry), ("function_rz", function_rz)):
            if function and function not in self._nonlinear_functions:
                raise ValueError(key + " is not defined in current model")
        object_id = len(self._line_supports_line) + 1
        if not name:
            name = "Slb" + str(object_id)
        support = LineSupportLine(object_id, name, beam, x, stiffness_x, function_x, y,
                                  stiffness_y, function_y, z, stiffness_z, function_z, rx,
                                  stiffness_rx, function_rx, ry, stiffness_ry, function_ry, rz,
                                  stiffness_rz, function_rz, c_sys, extent, c_def, position_x1,
                                  position_x2, origin)
        self._line_supports_line.append(support)
        return support

    def create_line_support_on_plane(self, edge: Edge, *, name: str = None,
                                     x: LineSupportSurface.Freedom = None,
                                     stiffness_x: float = None,
                                     y: LineSupportSurface.Freedom = None,
                                     stiffness_y: float = None,
                                     z: LineSupportSurface.Freedom = None,
                                     stiffness_z: float = None,
                                     rx: LineSupportSurface.Freedom = None,
                                     stiffness_rx: float = None,
                                     ry: LineSupportSurface.Freedom = None,
                                     stiffness_ry: float = None,
                                     rz: LineSupportSurface.Freedom = None,
                                     stiffness_rz: float = None,
                                     c_sys: LineSupportSurface.CSys = None,
                                     c_def: LineSupportSurface.CDef = None,
                                     position_x1: float = None, position_x2: float = None,
                                     origin: LineSupportSurface.Origin = None
                                     ) -> LineSupportSurface:
        _str("name", name)
        self._check_edge(edge)
        object_id = len(self._line_supports_surface) + 1
        if not name:
            name = "Sle" + str(object_id)
        support = LineSupportSurface(object_id, name, edge, x, stiffness_x, y, stiffness_y, z,
                                     stiffness_z, rx, stiffness_rx, ry, stiffness_ry, rz,
                                     stiffness_rz, c_sys, c_def, position_x1, position_x2,
                                     origin)
        self._line_supports_surface.append(support)
        return support

    def create_surface_support(self, plane: Plane, subsoil: Subsoil, *,
                               name: str = None) -> SurfaceSupportSurface:
        _str("name", name)
        if plane not in self._planes:
            raise ValueError("Plane not defined in current model")
        if subsoil not in self._subsoils:
            raise ValueError("Subsoil not defined in current model")
        object_id = len(self._surface_supports) + 1
        if not name:
            name = "SS" + str(object_id)
        support = SurfaceSupportSurface(object_id, name, plane, subsoil)
        self._surface_supports.append(support)
        return support

    def create_hinge_on_plane(self, edge: Edge, *, name: str = None,
                              ux: HingeOnPlane.Freedom = None, stiffness_ux: float = None,
                              uy: HingeOnPlane.Freedom = None, stiffness_uy: float = None,
                              uz: HingeOnPlane.Freedom = None, stiffness_uz: float = None,
                              fix: HingeOnPlane.Freedom = None, stiffness_fix: float = None,
                              c_def: HingeOnPlane.CDef = None, position_x1: float = None,
                              position_x2: float = None,
                              origin: HingeOnPlane.Origin = None) -> HingeOnPlane:
        _str("name", name)
        self._check_edge(edge)
        object_id = len(self._hinges_on_plane) + 1
        if not name:
            name = "L" + str(object_id)
        hinge = HingeOnPlane(object_id, name, edge, ux, stiffness_ux, uy, stiffness_uy, uz,
                             stiffness_uz, fix, stiffness_fix, c_def, position_x1, position_x2,
                             origin)
        self._hinges_on_plane.append(hinge)
        return hinge

    # --- loads on nodes and beams ------------------------------------------------------------

    def _check_load_case(self, load_case):
        if load_case not in self._load_cases:
            raise ValueError("Load case not defined in current model")

    def _check_node(self, node):
        if node not in self._nodes:
            raise ValueError("Node not defined in current model")

    def _check_beam(self, beam):
        if beam not in self._beams:
            raise ValueError("Beam not defined in current model")

    def _check_plane(self, plane):
        if plane not in self._planes:
            raise ValueError("Plane not defined in current model")

    def create_point_load_node(self, node: Node, load_case: LoadCase, load: float, *,
                               name: str = None, direction: PointLoadNode.Direction = None,
                               c_sys: PointLoadNode.CSys = None,
                               angle: Tuple[float, float, float] = None) -> PointLoadNode:
        load = _float(load)
        _str("name", name)
        self._check_load_case(load_case)
        self._check_node(node)
        object_id = len(self._point_loads_node) + 1
        if not name:
            name = "F" + str(object_id)
        point_load = PointLoadNode(object_id, name, node, load_case, load, direction, c_sys,
                                   angle)
        self._point_loads_node.append(point_load)
        return point_load

    def create_point_load(self, name: str, load_case: LoadCase, beam: Beam,
                          direction: PointLoad.Direction, load_type: PointLoad.Type,
                          load_value: float, c_sys: PointLoad.CSys = None,
                          c_def: PointLoad.CDef = None, position_x: float = None,
                          origin: PointLoad.Origin = None, repeat: int = None, ey: float = None,
                          ez: float = None, *,
                          angle: Tuple[float, float, float] = None) -> PointLoad:
        load_value = _float(load_value)
        _str("name", name)
        self._check_load_case(load_case)
        self._check_beam(beam)
        point_load = PointLoad(len(self._point_loads) + 1, name, load_case, beam, direction,
                               load_type, load_value, c_sys, c_def, position_x, origin, repeat,
                               ey, ez, angle=angle)
        self._point_loads.append(point_load)
        return point_load

    def create_point_moment_node(self, node: Node, load_case: LoadCase, load: float,
                                 direction: PointMomentNode.Direction, name: str = None,
                                 c_sys: PointMomentNode.CSys = _GLOBAL) -> PointMomentNode:
        load = _float(load)
        _str("name", name)
        self._check_node(node)
        self._check_load_case(load_case)
        object_id = len(self._point_moments_node) + 1
        if not name:
            name = "M" + str(object_id)
        moment = PointMomentNode(object_id, name, node, load_case, load, direction, c_sys)
        self._point_moments_node.append(moment)
        return moment

    def create_line_load(self, name: str, load_case: LoadCase, beam: Beam,
                         load_type: LineLoad.Type, distribution: LineLoad.Distribution,
                         load_start: float, load_end: float, direction: LineLoad.Direction,
                         position_start: float, position_end: float, c_def: LineLoad.CDef,
                         c_sys: LineLoad.CSys, origin: LineLoad.Origin, ey: float,
                         ez: float) -> LineLoad:
        load_start, load_end = _float(load_start), _float(load_end)
        position_start, position_end = _float(position_start), _float(position_end)
        ey, ez = _float(ey), _float(ez)
        _str("name", name)
        self._check_load_case(load_case)
        self._check_beam(beam)
        line_load = LineLoad(len(self._line_loads) + 1, name, load_case, beam, load_type,
                             distribution, load_start, load_end, direction, c_sys,
                             position_start, position_end, c_def, origin, ey, ez)
        self._line_loads.append(line_load)
        return line_load

    def create_line_moment_on_beam(self, beam: Beam, load_case: LoadCase, m1: float,
                                   m2: float = None, *, name: str = None,
                                   direction: LineMomentOnBeam.Direction = None,
                                   c_def: LineMomentOnBeam.CDef = None,
                                   position_x1: float = None, position_x2: float = None,
                                   origin: LineMomentOnBeam.Origin = None) -> LineMomentOnBeam:
        m1 = _float(m1)
        _str("name", name)
        self._check_load_case(load_case)
        self._check_beam(beam)
        object_id = len(self._line_moments_on_beam) + 1
        if not name:
            name = "LM" + str(object_id)
        moment = LineMomentOnBeam(object_id, name, beam, load_case, m1, m2, direction, c_def,
                                  position_x1, position_x2, origin)
        self._line_moments_on_beam.append(moment)
        return moment

    def create_thermal_load(self, name: str, load_case: LoadCase, beam: Beam,
                            distribution: ThermalLoad.Distribution, delta: float,
                            left_delta: float, right_delta: float, top_delta: float,
                            bottom_delta: float, position_start: float, position_end: float,
                            c_def: ThermalLoad.CDef, origin: ThermalLoad.Origin) -> ThermalLoad:
        delta, left_delta, right_delta = _float(delta), _float(left_delta), _float(right_delta)
        top_delta, bottom_delta = _float(top_delta), _float(bottom_delta)
        position_start, position_end = _float(position_start), _float(position_end)
        _str("name", name)
        self._check_load_case(load_case)
        self._check_beam(beam)
        thermal = ThermalLoad(len(self._thermal_loads) + 1, name, load_case, beam, distribution,
                              delta, left_delta, right_delta, top_delta, bottom_delta,
                              position_start, position_end, c_def, origin)
        self._thermal_loads.append(thermal)
        return thermal

    # --- loads on planes and free loads ------------------------------------------------------

    def create_line_moment_on_plane(self, edge: Edge, m1: float, m2: float = None, *,
                                    load_case: LoadCase, name: str = None,
                                    direction: LineMomentOnPlane.Direction = None,
                                    c_def: LineMomentOnPlane.CDef = None,
                                    position_x1: float = None, position_x2: float = None,
                                    origin: LineMomentOnPlane.Origin = None
                                    ) -> LineMomentOnPlane:
        m1 = _float(m1)
        _str("name", name)
        self._check_load_case(load_case)
        self._check_edge(edge)
        object_id = len(self._line_moments_on_plane) + 1
        if not name:
            name = "LMS" + str(object_id)
        moment = LineMomentOnPlane(object_id, name, edge, load_case, m1, m2, direction, c_def,
                                   position_x1, position_x2, origin)
        self._line_moments_on_plane.append(moment)
        return moment

    def create_line_load_on_plane(self, edge: Edge, p1: float, p2: float = None, *,
                                  load_case: LoadCase,
                                  direction: LineForceSurface.Direction = None,
                                  name: str = None, location: LineForceSurface.Location = None,
                                  c_sys: LineForceSurface.CSys = None,
                                  c_def: LineForceSurface.CDef = None,
                                  position_x1: float = None, position_x2: float = None,
                                  origin: LineForceSurface.Origin = None) -> LineForceSurface:
        p1 = _float(p1)
        _str("name", name)
        self._check_load_case(load_case)
        self._check_edge(edge)
        object_id = len(self._line_force_surface_list) + 1
        if not name:
            name = "LFS" + str(object_id)
        force = LineForceSurface(object_id, name, edge, load_case, p1, p2, direction, location,
                                 c_sys, c_def, position_x1, position_x2, origin)
        self._line_force_surface_list.append(force)
        return force

    def create_surface_load(self, name: str, load_case: LoadCase, plane: Plane,
                            direction: SurfaceLoad.Direction, load_type: SurfaceLoad.Type,
                            load_value: float, c_sys: SurfaceLoad.CSys,
                            location: SurfaceLoad.Location) -> SurfaceLoad:
        load_value = _float(load_value)
        _str("name", name)
        self._check_load_case(load_case)
        self._check_plane(plane)
        surface = SurfaceLoad(len(self._surface_loads) + 1, name, load_case, plane, direction,
                              load_type, load_value, c_sys, location)
        self._surface_loads.append(surface)
        return surface

    def create_thermal_surface_load(self, name: str, load_case: LoadCase, plane: Plane,
                                    delta: float = None, top_delta: float = None,
                                    bottom_delta: float = None) -> ThermalSurfaceLoad:
        _str("name", name)
        self._check_load_case(load_case)
        self._check_plane(plane)
        thermal = ThermalSurfaceLoad(len(self._thermal_surface_loads) + 1, name, load_case, plane,
                                     delta, top_delta, bottom_delta)
        self._thermal_surface_loads.append(thermal)
        return thermal

    def create_free_surface_load(self, name: str, load_case: LoadCase,
                                 direction: FreeSurfaceLoad.Direction, q1: float,
                                 q2: float = None, q3: float = None,
                                 points: List[Tuple[float, float]] = None, *,
                                 distribution: FreeSurfaceLoad.Distribution = None,
                                 selection: List[Plane] = None) -> FreeSurfaceLoad:
        q1 = _float(q1)
        _str("name", name)
        self._check_load_case(load_case)
        if selection:
            selection = _once(selection)
        _each(selection if selection else [], self._planes,
              "One or more planes are not defined in current model")
        load = FreeSurfaceLoad(len(self._free_surface_loads) + 1, name, load_case, direction, q1,
                               q2, q3, points, distribution=distribution, selection=selection)
        self._free_surface_loads.append(load)
        return load

    def create_free_line_load(self, name: str, load_case: LoadCase, point_1: Tuple[float, float],
                              point_2: Tuple[float, float], direction: FreeLineLoad.Direction,
                              magnitude_1: float, magnitude_2: float) -> FreeLineLoad:
        magnitude_1, magnitude_2 = _float(magnitude_1), _float(magnitude_2)
        _str("name", name)
        self._check_load_case(load_case)
        load = FreeLineLoad(len(self._free_line_loads) + 1, name, load_case, point_1, point_2,
                            direction, magnitude_1, magnitude_2)
        self._free_line_loads.append(load)
        return load

    def create_free_point_load(self, name: str, load_case: LoadCase,
                               direction: FreePointLoad.Direction, magnitude: float,
                               position: Tuple[float, float]) -> FreePointLoad:
        magnitude = _float(magnitude)
        _str("name", name)
        self._check_load_case(load_case)
        load = FreePointLoad(len(self._free_point_loads) + 1, name, load_case, direction,
                             magnitude, position)
        self._free_point_loads.append(load)
        return load
